/*
 * A modal dialog for entering a new customer or editing a stored one: a form of name, sex, group
 * and remark above the detail pages in editor mode. startNew or openCustomer prepares m_editor,
 * then showCustomer copies it into the form and points the pages at the customer. Pages that need
 * an id call postNewCustomer, which reads the form and posts a new customer once. OK posts the
 * form again and saves any unsaved number before closing. The "自定义客户资料栏目" button closes the dialog
 * with reject and sets m_fieldConfiguration.
 */
#include "CustomerEditorDialog.h"

#include "customers/CustomerIds.h"
#include "customers/CustomerReport.h"
#include "customers/ui/CustomerDetailTabs.h"
#include "util/ui/DialogService.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSqlQuery>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

constexpr int remarkHeight = 60;

QPushButton* button(const QString& text, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

CustomerEditorDialog::CustomerEditorDialog(const QSqlDatabase& db, const CustomerFileFolder& folder,
                                           QWidget* parent)
    : QDialog(parent)
    , m_db(db)
    , m_store(db, folder.path())
    , m_editor(db, m_store)
    , m_tabs(new CustomerDetailTabs(db, CustomerDetailTabs::Host::Editor, folder, this))
    , m_name(new QLineEdit(this))
    , m_sex(new QComboBox(this))
    , m_group(new QComboBox(this))
    , m_remark(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("frmNewCust"));
    setWindowTitle(QStringLiteral("新增客户资料"));
    resize(640, 560);

    auto* grid = new QWidget(this);
    grid->setObjectName(QStringLiteral("cxDBVerticalGrid1"));
    auto* form = new QFormLayout(grid);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_name->setObjectName(QStringLiteral("cust_name"));
    m_sex->setObjectName(QStringLiteral("sex"));
    m_group->setObjectName(QStringLiteral("group_id"));
    m_remark->setObjectName(QStringLiteral("remark"));
    // The first item has no data, and takeForm turns that into nullopt. 先生 maps to 0 and 女士 to 1.
    m_sex->addItem(QStringLiteral("－未知"));
    m_sex->addItem(QStringLiteral("－先生"), 0);
    m_sex->addItem(QStringLiteral("－女士"), 1);
    m_remark->setFixedHeight(remarkHeight);
    form->addRow(QStringLiteral("客户名称"), m_name);
    form->addRow(QStringLiteral("性别"), m_sex);
    form->addRow(QStringLiteral("客户分组"), m_group);
    form->addRow(QStringLiteral("备注"), m_remark);

    m_tabs->setPostCustomer([this] { return postNewCustomer(); });

    auto* buttons = new QHBoxLayout;
    QPushButton* fields = button(QStringLiteral("自定义客户资料栏目"), QStringLiteral("bsSkinButton1"), this);
    fields->setToolTip(QStringLiteral("自定义客户资料显示的栏目"));
    QPushButton* printButton = button(QStringLiteral("打印(&P)"), QStringLiteral("cxButton4"), this);
    QPushButton* ok = button(QStringLiteral("确定(&Y)"), QStringLiteral("cxButton2"), this);
    QPushButton* cancel = button(QStringLiteral("取消(&N)"), QStringLiteral("cxButton3"), this);
    ok->setDefault(true);
    buttons->addWidget(fields);
    buttons->addStretch();
    buttons->addWidget(printButton);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &CustomerEditorDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &CustomerEditorDialog::reject);
    connect(printButton, &QPushButton::clicked, this, &CustomerEditorDialog::print);
    // Closing through reject with the flag set lets the caller tell field configuration apart from
    // a plain cancel.
    connect(fields, &QPushButton::clicked, this, [this] {
        m_fieldConfiguration = true;
        reject();
    });

    // Groups load before startNew so showCustomer can find the group in the combo.
    loadGroups();
    startNew();
}

CustomerEditorDialog::~CustomerEditorDialog() = default;

void CustomerEditorDialog::loadGroups()
{
    m_group->clear();
    // The blank first item has no data and stands for no group. If the query fails, it is the only
    // item.
    m_group->addItem(QString());
    QSqlQuery q(m_db);
    if (q.exec(QStringLiteral("select group_id, group_name from cust_group order by group_id")))
        while (q.next())
            m_group->addItem(q.value(1).toString(), q.value(0).toInt());
}

void CustomerEditorDialog::startNew()
{
    setWindowTitle(QStringLiteral("新增客户资料"));
    m_editor.startNew();
    showCustomer();
}

bool CustomerEditorDialog::openCustomer(int customerId)
{
    setWindowTitle(QStringLiteral("修改客户资料"));
    if (!m_editor.open(customerId)) {
        dialogService().error(this, QStringLiteral("提示"), m_editor.lastError());
        return false;
    }
    showCustomer();
    return true;
}

void CustomerEditorDialog::setMp1(const QString& mp1)
{
    m_editor.setMp1(mp1);
}

void CustomerEditorDialog::setDialer(std::function<void(const QString&)> dial)
{
    m_tabs->setDialer(std::move(dial));
}

void CustomerEditorDialog::setNotice(std::function<void(const QString&)> notice)
{
    m_tabs->setNotice(std::move(notice));
}

void CustomerEditorDialog::showCustomer()
{
    m_name->setText(m_editor.name());
    const std::optional<int> sex = m_editor.sex();
    // nullopt selects item 0. A value not in the combo makes findData return -1, which std::max
    // also turns into 0; for example, sex 2 shows "－未知".
    m_sex->setCurrentIndex(sex ? std::max(0, m_sex->findData(*sex)) : 0);
    const std::optional<int> group = m_editor.groupId();
    m_group->setCurrentIndex(group ? std::max(0, m_group->findData(*group)) : 0);
    m_remark->setPlainText(m_editor.remark());
    // The first page is made current before setCustomer, so the reload inside setCustomer loads
    // the numbers.
    m_tabs->setCurrentIndex(CustomerDetailTabs::PhonesPage);
    m_tabs->setCustomer(m_editor.customerId(), m_editor.isNew());
}

void CustomerEditorDialog::takeForm()
{
    m_editor.setName(m_name->text());
    const QVariant sex = m_sex->currentData();
    // The blank group and "－未知" sex items carry invalid data, which is stored as nullopt.
    m_editor.setSex(sex.isValid() ? std::optional<int>(sex.toInt()) : std::nullopt);
    const QVariant group = m_group->currentData();
    m_editor.setGroupId(group.isValid() ? std::optional<int>(group.toInt()) : std::nullopt);
    m_editor.setRemark(m_remark->toPlainText());
}

std::optional<int> CustomerEditorDialog::postNewCustomer()
{
    // A customer that is already stored returns its id without posting again.
    if (!m_editor.isNew())
        return m_editor.customerId();
    takeForm();
    const std::optional<int> id = m_editor.post();
    if (!id) {
        dialogService().error(this, QStringLiteral("提示"), m_editor.lastError());
        return std::nullopt;
    }
    m_name->setText(m_editor.name());
    return id;
}

void CustomerEditorDialog::accept()
{
    // The form is posted even for a stored customer. The result id and name are set before the
    // number is saved, so they are already set if that save fails and the dialog stays open.
    takeForm();
    const std::optional<int> id = m_editor.post();
    if (!id) {
        dialogService().error(this, QStringLiteral("提示"), m_editor.lastError());
        return;
    }
    m_resultId = id;
    m_resultName = m_editor.name();
    // An unsaved number row is saved before closing; if that save fails, the dialog stays open.
    if (m_tabs->phoneModel()->hasPendingRow() && !m_tabs->savePhone())
        return;
    QDialog::accept();
}

void CustomerEditorDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Each time the dialog is shown, the first page is made current and its numbers are reloaded.
    m_tabs->setCurrentIndex(CustomerDetailTabs::PhonesPage);
    m_tabs->loadPhones();
}

void CustomerEditorDialog::print()
{
    // A new customer is posted first so the report has an id.
    const std::optional<int> id = m_editor.isNew() ? postNewCustomer() : m_editor.customerId();
    if (!id)
        return;
    m_tabs->loadExtendedValues();
    m_tabs->loadBusinessRecords();
    QString error;
    const QString html = CustomerReport::html(m_db, *id, &error);
    // An empty result means the report failed, and the error text has been filled in.
    if (html.isEmpty()) {
        dialogService().error(this, QStringLiteral("提示"), error);
        return;
    }
    QTextDocument document;
    document.setHtml(html);
    QPrintPreviewDialog preview(this);
    preview.setWindowTitle(QStringLiteral("客户详细资料"));
    // The document lives on the stack. Capturing it by reference is enough here because exec
    // blocks until the preview closes.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [&document](QPrinter* printer) { document.print(printer); });
    preview.exec();
}
