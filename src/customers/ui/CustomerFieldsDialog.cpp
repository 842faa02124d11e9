/*
 * Gives the column catalogue page a model-backed table view with restore-defaults, save and cancel
 * buttons, and builds two more pages that edit extended field definitions and lookup parameter
 * lists, whose tabs are hidden so only the catalogue page is reachable. Each list page follows one
 * cycle: a show method rebuilds its QTableWidget from the store, a cellChanged handler writes the
 * edited row back, and add or delete calls the store and then rebuilds. The shared m_filling flag
 * is set while a table is being filled, so the cellChanged signals raised by setItem are not taken
 * as user edits. Store failures are shown through showError using the store's lastError.
 */
#include "CustomerFieldsDialog.h"

#include "customers/ui/ItemViewEditing.h"
#include "util/ui/DialogService.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString messageCaption = QStringLiteral("提示");

// Column order of the definitions table; DefColumnCount is not a column but the number of columns
// passed to the table.
enum DefinitionColumn {
    DefIdColumn,
    DefNameColumn,
    DefTypeColumn,
    DefTelColumn,
    DefHeightColumn,
    DefColumnCount
};
enum ParameterColumn { ParamIdColumn, ParamValueColumn, ParamRemarkColumn, ParamColumnCount };

// The caller's table takes ownership of the returned item; only the editable flag is cleared, so
// the cell can still be selected.
QTableWidgetItem* readOnlyItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

QPushButton* button(const QString& text, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

CustomerFieldsDialog::CustomerFieldsDialog(const QSqlDatabase& db, QWidget* parent)
    : QDialog(parent)
    , m_db(db)
    , m_definitions(db)
    , m_parameters(db)
    , m_catalogue(new CustomerCatalogueModel(db, this))
{
    setObjectName(QStringLiteral("frmExtend_conf"));
    setWindowTitle(QStringLiteral("信息设置"));
    resize(620, 560);
    // All three pages are built before the tabs are hidden, so the definitions and parameter
    // widgets exist and are filled below even though the user cannot reach them.
    m_pages = new QTabWidget(this);
    m_pages->addTab(buildDefinitionsPage(), QStringLiteral("信息扩展配置"));
    m_pages->addTab(buildParametersPage(), QStringLiteral("参数配置"));
    m_pages->addTab(buildCataloguePage(), QStringLiteral("客户资料栏目配置"));
    // Tabs 0 and 1 are the definitions and parameters pages, in the order added above; index 2 is
    // the catalogue page.
    m_pages->setTabVisible(0, false);
    m_pages->setTabVisible(1, false);
    m_pages->setCurrentIndex(2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);

    // The lambda reads m_catalogueWritten when the signal arrives, so a callback set later through
    // setCatalogueWritten still runs, and an unset one is skipped.
    connect(m_catalogue, &CustomerCatalogueModel::catalogueWritten, this, [this] {
        if (m_catalogueWritten)
            m_catalogueWritten();
    });
    // A failed reload only shows the error; construction goes on and the dialog opens with
    // whatever the model holds.
    if (!m_catalogue->reload())
        showError(m_catalogue->lastError());
    // Fills the hidden pages with the first kind and list type, matching the combos' initial index
    // 0.
    showDefinitions(ExtendedFieldKind::Customer);
    showParameters(0);
}

QWidget* CustomerFieldsDialog::buildDefinitionsPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("bsSkinTabSheet1"));
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("扩展信息类型："), page));
    m_kind = new QComboBox(page);
    m_kind->setObjectName(QStringLiteral("cxCBType"));
    // Combo index i is later cast to ExtendedFieldKind(i), so the order of kindNames must follow
    // the enum's values.
    m_kind->addItems(ExtendedFieldDefinitions::kindNames());
    top->addWidget(m_kind);
    top->addStretch();
    QPushButton* add = button(QStringLiteral("新增"), QStringLiteral("definitionAdd"), page);
    QPushButton* remove = button(QStringLiteral("删除"), QStringLiteral("definitionDelete"), page);
    top->addWidget(add);
    top->addWidget(remove);
    layout->addLayout(top);
    m_definitionTable = new QTableWidget(0, DefColumnCount, page);
    m_definitionTable->setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("扩展信息名称"),
                                                  QStringLiteral("信息类型"), QStringLiteral("是否电话号码"),
                                                  QStringLiteral("栏目高度")});
    m_definitionTable->horizontalHeader()->setStretchLastSection(true);
    m_definitionTable->verticalHeader()->hide();
    layout->addWidget(m_definitionTable);
    // Switching the kind rebuilds the table; the combo index is cast straight to the kind.
    connect(m_kind, &QComboBox::currentIndexChanged, this,
            [this](int index) { showDefinitions(ExtendedFieldKind(index)); });
    connect(add, &QPushButton::clicked, this, &CustomerFieldsDialog::addDefinition);
    connect(remove, &QPushButton::clicked, this, &CustomerFieldsDialog::deleteDefinition);
    connect(m_definitionTable, &QTableWidget::cellChanged, this, &CustomerFieldsDialog::definitionEdited);
    return page;
}

QWidget* CustomerFieldsDialog::buildParametersPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("bsSkinTabSheet2"));
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("参数类型："), page));
    m_paramType = new QComboBox(page);
    m_paramType->setObjectName(QStringLiteral("cbParamType"));
    // The combo index is passed as the listType number, so the list names must be in the store's
    // list-type order.
    m_paramType->addItems(ParameterLists::listNames());
    top->addWidget(m_paramType);
    top->addStretch();
    QPushButton* add = button(QStringLiteral("新增"), QStringLiteral("parameterAdd"), page);
    QPushButton* remove = button(QStringLiteral("删除"), QStringLiteral("parameterDelete"), page);
    top->addWidget(add);
    top->addWidget(remove);
    layout->addLayout(top);
    m_paramTable = new QTableWidget(0, ParamColumnCount, page);
    m_paramTable->setHorizontalHeaderLabels(
            {QStringLiteral("编号"), QStringLiteral("参数值"), QStringLiteral("备注")});
    m_paramTable->horizontalHeader()->setStretchLastSection(true);
    m_paramTable->verticalHeader()->hide();
    layout->addWidget(m_paramTable);
    connect(m_paramType, &QComboBox::currentIndexChanged, this, &CustomerFieldsDialog::showParameters);
    connect(add, &QPushButton::clicked, this, &CustomerFieldsDialog::addParameter);
    connect(remove, &QPushButton::clicked, this, &CustomerFieldsDialog::deleteParameter);
    connect(m_paramTable, &QTableWidget::cellChanged, this, &CustomerFieldsDialog::parameterEdited);
    return page;
}

QWidget* CustomerFieldsDialog::buildCataloguePage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("bsSkinTabSheet3"));
    auto* layout = new QVBoxLayout(page);
    m_catalogueView = new QTableView(page);
    m_catalogueView->setObjectName(QStringLiteral("catalogueGrid"));
    m_catalogueView->setModel(m_catalogue);
    m_catalogueView->verticalHeader()->hide();
    // The popup column stays in the model but is not shown; the widths are in pixels.
    m_catalogueView->setColumnHidden(CustomerCatalogueModel::PopupColumn, true);
    m_catalogueView->setColumnWidth(CustomerCatalogueModel::InitialLabelColumn, 140);
    m_catalogueView->setColumnWidth(CustomerCatalogueModel::WidthColumn, 60);
    m_catalogueView->setColumnWidth(CustomerCatalogueModel::LabelColumn, 180);
    m_catalogueView->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_catalogueView);
    auto* bottom = new QHBoxLayout;
    auto* note = new QLabel(QStringLiteral("注意：重启软件后修改才生效"), page);
    note->setStyleSheet(QStringLiteral("color: red"));
    bottom->addWidget(note);
    bottom->addStretch();
    QPushButton* restore = button(QStringLiteral("恢复默认"), QStringLiteral("bsSkinButton1"), page);
    QPushButton* save = button(QStringLiteral("保存(&S)"), QStringLiteral("bsSkinButton2"), page);
    QPushButton* cancel = button(QStringLiteral("取消"), QStringLiteral("bsSkinButton3"), page);
    bottom->addWidget(restore);
    bottom->addWidget(save);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);
    connect(restore, &QPushButton::clicked, this, &CustomerFieldsDialog::restoreDefaults);
    connect(save, &QPushButton::clicked, this, &CustomerFieldsDialog::saveCatalogue);
    connect(cancel, &QPushButton::clicked, this, &CustomerFieldsDialog::cancelCatalogue);
    return page;
}

void CustomerFieldsDialog::restoreDefaults()
{
    // Nothing is changed unless the user confirms; a failed restore leaves the model as
    // restoreDefaults left it and shows its error.
    if (!dialogService().question(this, messageCaption,
                                  QStringLiteral("确定要把客户资料栏目恢复到默认状态吗？")))
        return;
    if (!m_catalogue->restoreDefaults())
        showError(m_catalogue->lastError());
}

void CustomerFieldsDialog::saveCatalogue()
{
    // commitOpenEditor runs on the view before the model's save().
    commitOpenEditor(m_catalogueView);
    if (!m_catalogue->save())
        showError(m_catalogue->lastError());
}

void CustomerFieldsDialog::cancelCatalogue()
{
    m_catalogue->cancel();
}

void CustomerFieldsDialog::showDefinitions(ExtendedFieldKind kind)
{
    // On a read failure the table keeps its previous rows rather than being cleared.
    const auto list = m_definitions.list(kind);
    if (!list) {
        showError(m_definitions.lastError());
        return;
    }
    m_filling = true;
    m_definitionTable->setRowCount(0);
    // types.value returns an empty string for a valueType outside the list, so such a row shows a
    // blank type instead of failing.
    const QStringList types = ExtendedFieldDefinitions::valueTypeNames();
    for (const ExtendedFieldDefinition& d : *list) {
        const int row = m_definitionTable->rowCount();
        m_definitionTable->insertRow(row);
        m_definitionTable->setItem(row, DefIdColumn, readOnlyItem(QString::number(d.extId)));
        m_definitionTable->setItem(row, DefNameColumn, new QTableWidgetItem(d.name));
        // The value type is chosen when a field is made; changing it would misread stored values.
        m_definitionTable->setItem(row, DefTypeColumn, readOnlyItem(types.value(d.valueType)));
        // The phone-number cell is a checkbox only, with no text, and toggling it changes the
        // item's data, which raises cellChanged like a text edit.
        auto* tel = new QTableWidgetItem;
        tel->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        tel->setCheckState(d.isTel ? Qt::Checked : Qt::Unchecked);
        m_definitionTable->setItem(row, DefTelColumn, tel);
        m_definitionTable->setItem(row, DefHeightColumn, new QTableWidgetItem(QString::number(d.rowHeight)));
    }
    m_filling = false;
}

void CustomerFieldsDialog::addDefinition()
{
    const std::optional<QString> name = dialogService().inputText(this, QStringLiteral("信息扩展配置"),
                                                                  QStringLiteral("扩展信息名称"), {}, false);
    // A cancelled dialog or a name of only spaces adds nothing; any other name is stored as typed,
    // untrimmed, with the other fields left at their defaults.
    if (!name || name->trimmed().isEmpty())
        return;
    ExtendedFieldDefinition d;
    d.name = *name;
    d.kind = ExtendedFieldKind(m_kind->currentIndex());
    if (!m_definitions.add(d))
        showError(m_definitions.lastError());
    // The table is rebuilt even when add fails, so it always shows what the store holds.
    showDefinitions(d.kind);
}

void CustomerFieldsDialog::deleteDefinition()
{
    // With no current row (-1) nothing is removed.
    const int row = m_definitionTable->currentRow();
    if (row < 0)
        return;
    // The id comes from the read-only first column; text that is not a number would become 0
    // through toInt.
    if (!m_definitions.remove(m_definitionTable->item(row, DefIdColumn)->text().toInt(),
                              ExtendedFieldKind(m_kind->currentIndex())))
        showError(m_definitions.lastError());
    showDefinitions(ExtendedFieldKind(m_kind->currentIndex()));
}

void CustomerFieldsDialog::definitionEdited(int row, int)
{
    // Skips the cellChanged signals raised while showDefinitions fills the table.
    if (m_filling)
        return;
    // The whole row is rebuilt from the cells whichever column changed; the value type is not set
    // here, as its cell is read-only. A height that is not a number becomes 0, e.g. "abc" stores
    // rowHeight 0.
    ExtendedFieldDefinition d;
    d.extId = m_definitionTable->item(row, DefIdColumn)->text().toInt();
    d.name = m_definitionTable->item(row, DefNameColumn)->text();
    d.isTel = m_definitionTable->item(row, DefTelColumn)->checkState() == Qt::Checked;
    d.rowHeight = m_definitionTable->item(row, DefHeightColumn)->text().toInt();
    d.kind = ExtendedFieldKind(m_kind->currentIndex());
    if (!m_definitions.update(d))
        showError(m_definitions.lastError());
    // Rebuilding from the store shows the stored row again, so a rejected edit reverts on screen.
    showDefinitions(d.kind);
}

void CustomerFieldsDialog::showParameters(int listType)
{
    // As with definitions, a read failure keeps the old rows.
    const auto list = m_parameters.entries(listType);
    if (!list) {
        showError(m_parameters.lastError());
        return;
    }
    m_filling = true;
    m_paramTable->setRowCount(0);
    for (const ParameterEntry& e : *list) {
        const int row = m_paramTable->rowCount();
        m_paramTable->insertRow(row);
        m_paramTable->setItem(row, ParamIdColumn, readOnlyItem(QString::number(e.paramId)));
        m_paramTable->setItem(row, ParamValueColumn, new QTableWidgetItem(e.value));
        m_paramTable->setItem(row, ParamRemarkColumn, new QTableWidgetItem(e.remark));
    }
    m_filling = false;
}

void CustomerFieldsDialog::addParameter()
{
    const std::optional<QString> value =
            dialogService().inputText(this, QStringLiteral("参数配置"), QStringLiteral("参数值"), {}, false);
    if (!value || value->trimmed().isEmpty())
        return;
    // The remark starts empty; it can be edited afterwards in the table.
    if (!m_parameters.add(m_paramType->currentIndex(), *value, {}))
        showError(m_parameters.lastError());
    showParameters(m_paramType->currentIndex());
}

void CustomerFieldsDialog::deleteParameter()
{
    const int row = m_paramTable->currentRow();
    if (row < 0)
        return;
    if (!m_parameters.remove(m_paramTable->item(row, ParamIdColumn)->text().toInt()))
        showError(m_parameters.lastError());
    showParameters(m_paramType->currentIndex());
}

// Unlike definitionEdited, the table is not rebuilt here, so after a failed update the cell keeps
// the edited text.
void CustomerFieldsDialog::parameterEdited(int row, int)
{
    if (m_filling)
        return;
    ParameterEntry e;
    e.paramId = m_paramTable->item(row, ParamIdColumn)->text().toInt();
    e.value = m_paramTable->item(row, ParamValueColumn)->text();
    e.remark = m_paramTable->item(row, ParamRemarkColumn)->text();
    if (!m_parameters.update(e))
        showError(m_parameters.lastError());
}

void CustomerFieldsDialog::showError(const QString& error)
{
    dialogService().error(this, messageCaption, error);
}
