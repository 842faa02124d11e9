/*
 * Builds the network fax window and sends a fax in two background steps through FaxSubmission. The
 * recipients table shows m_fax's recipient model, so the list buttons change that model rather
 * than the view. btnSendClick asks m_fax.prepare for a job and uploads the file. An accepted
 * reference goes to sendUploaded, which sends the job and lets FaxSubmission::apply record the
 * result and choose the message. m_busy and the disabled send button cover both steps. endProgress
 * is the only place that releases them, and each ending path emits sendFinished once.
 */
#include "NetworkFaxWindow.h"

#include "TeleMessageBox.h"
#include "net/BackgroundCall.h"
#include "util/Clock.h"
#include "util/ui/DialogService.h"
#include "util/ui/GridStyle.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

NetworkFaxWindow::NetworkFaxWindow(const QSqlDatabase& db, QWidget* parent)
    : QWidget(parent)
    , m_db(db)
    , m_edSubject(new QLineEdit(this))
    , m_edFileName(new QLineEdit(this))
    , m_browse(new QPushButton(QStringLiteral("..."), this))
    , m_lsToNbr(new QTableView(this))
    , m_query(new QPushButton(QStringLiteral("  查询"), this))
    , m_delete(new QPushButton(QStringLiteral("删除"), this))
    , m_input(new QPushButton(QStringLiteral("输入"), this))
    , m_import(new QPushButton(QStringLiteral("导入"), this))
    , m_clear(new QPushButton(QStringLiteral("清空"), this))
    , m_timed(new QCheckBox(QStringLiteral("定时发送"), this))
    , m_edTime(new QDateTimeEdit(this))
    , m_send(new QPushButton(QStringLiteral(" 发送传真(&S)"), this))
    , m_progress(new QProgressBar(this))
    , m_lbUpload(new QLabel(this))
{
    setObjectName(QStringLiteral("TfrmSendFax"));
    setWindowTitle(QStringLiteral("发送网络传真"));
    m_edSubject->setObjectName(QStringLiteral("edSubject"));
    m_edFileName->setObjectName(QStringLiteral("edFileName"));
    m_edTime->setObjectName(QStringLiteral("edTime"));
    m_lsToNbr->setObjectName(QStringLiteral("lsToNbr"));
    m_lbUpload->setObjectName(QStringLiteral("lbUpload"));
    m_query->setToolTip(QStringLiteral("查询并选择客户"));
    m_delete->setToolTip(QStringLiteral("删除选中号码"));
    m_input->setToolTip(QStringLiteral("手工输入号码"));
    m_import->setToolTip(QStringLiteral("从文本文件批量导入号码"));
    m_clear->setToolTip(QStringLiteral("清空号码列表"));
    m_edTime->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    m_edTime->setCalendarPopup(true);
    // The time is editable only while timed sending is checked; cbTimedClick switches it.
    m_edTime->setEnabled(false);

    GridStyle::apply(m_lsToNbr);
    // The table displays m_fax's recipients, which add, delete, clear and import change.
    m_lsToNbr->setModel(&m_fax.recipients());
    // Read-only with whole-row single selection, so the current index's row is what delete
    // removes.
    m_lsToNbr->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lsToNbr->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lsToNbr->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lsToNbr->horizontalHeader()->setStretchLastSection(true);
    // Width of the first column; the last column stretches to fill the rest.
    m_lsToNbr->setColumnWidth(0, 160);

    auto* file = new QHBoxLayout;
    file->setContentsMargins(0, 0, 0, 0);
    file->addWidget(m_edFileName, 1);
    file->addWidget(m_browse);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("传真主题"), m_edSubject);
    form->addRow(QStringLiteral("传真文件"), file);

    auto* group = new QGroupBox(QStringLiteral("传真接收列表"), this);
    auto* listButtons = new QVBoxLayout;
    for (QPushButton* b : {m_query, m_delete, m_input, m_import, m_clear})
        listButtons->addWidget(b);
    listButtons->addStretch();
    auto* groupLayout = new QHBoxLayout(group);
    groupLayout->addWidget(m_lsToNbr, 1);
    groupLayout->addLayout(listButtons);

    auto* timing = new QHBoxLayout;
    timing->addWidget(m_timed);
    timing->addWidget(m_edTime);
    timing->addStretch();
    timing->addWidget(m_send);

    auto* progress = new QHBoxLayout;
    progress->addWidget(m_lbUpload);
    progress->addWidget(m_progress, 1);
    // A 0..0 range turns the bar into a busy indicator with no percentage, since neither step
    // reports progress.
    m_progress->setRange(0, 0);
    m_progress->setVisible(false);
    m_lbUpload->setVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(group, 1);
    layout->addLayout(timing);
    layout->addLayout(progress);

    connect(m_browse, &QPushButton::clicked, this, &NetworkFaxWindow::btnBrowseClick);
    connect(m_input, &QPushButton::clicked, this, &NetworkFaxWindow::btnInputClick);
    connect(m_query, &QPushButton::clicked, this, &NetworkFaxWindow::btnQueryClick);
    connect(m_delete, &QPushButton::clicked, this, &NetworkFaxWindow::btnDeleteClick);
    connect(m_import, &QPushButton::clicked, this, &NetworkFaxWindow::btnImportClick);
    connect(m_clear, &QPushButton::clicked, this, [this] { m_fax.clear(); });
    connect(m_timed, &QCheckBox::toggled, this, &NetworkFaxWindow::cbTimedClick);
    connect(m_send, &QPushButton::clicked, this, &NetworkFaxWindow::btnSendClick);
    resize(560, 440);
}

void NetworkFaxWindow::showEvent(QShowEvent* event)
{
    // Each show resets the time to now. This happens even when timed sending is still checked, and
    // then the default delay is not added.
    m_edTime->setDateTime(Clock::now());
    QWidget::showEvent(event);
}

void NetworkFaxWindow::cbTimedClick(bool checked)
{
    // Checking moves the time defaultDelaySeconds ahead of now. Unchecking keeps the time and only
    // disables the editor.
    if (checked)
        m_edTime->setDateTime(Clock::now().addSecs(FaxSubmission::defaultDelaySeconds));
    m_edTime->setEnabled(checked);
}

void NetworkFaxWindow::btnBrowseClick()
{
    const QString file = dialogService().openFileName(this, QStringLiteral("传真文件"), QString(),
                                                      FaxSubmission::fileFilter());
    // A cancelled file dialog returns an empty name and leaves the field unchanged.
    if (!file.isEmpty())
        m_edFileName->setText(file);
}

void NetworkFaxWindow::btnInputClick()
{
    const std::optional<QString> number = dialogService().inputText(
            this, QStringLiteral("输入号码"), QStringLiteral("请输入号码,固话请加区号"), QString(), false);
    // Cancel gives no value. addTyped returns a notice only when it has something to report about
    // the number.
    if (!number)
        return;
    if (const std::optional<TeleMessage> notice = m_fax.addTyped(*number))
        showTeleMessage(this, *notice);
}

void NetworkFaxWindow::btnQueryClick()
{
    // Without a picker set through setCustomerPicker, the query button does nothing.
    if (!m_picker)
        return;
    if (const std::optional<PickedCustomers> picked = m_picker(this))
        addPickedNumbers(*picked);
}

void NetworkFaxWindow::addPickedNumbers(const PickedCustomers& picked)
{
    // Numbers and names are passed together. A warning is shown only when addPicked returns one.
    if (const std::optional<TeleMessage> warning = m_fax.addPicked(picked.numbers, picked.names))
        showTeleMessage(this, *warning);
}

void NetworkFaxWindow::btnDeleteClick()
{
    if (!dialogService().question(this, QStringLiteral("提示"), QStringLiteral("确定要删除吗？")))
        return;
    // Confirmation comes before the selection is read. With no current row, confirming removes
    // nothing.
    const QModelIndex current = m_lsToNbr->currentIndex();
    if (current.isValid())
        m_fax.removeAt(current.row());
}

void NetworkFaxWindow::btnImportClick()
{
    const QString file = dialogService().openFileName(this, QStringLiteral("导入号码"), QString(),
                                                      FaxSubmission::importFilter());
    // importNumbers always returns a message, and it is shown whatever the outcome.
    if (!file.isEmpty())
        showTeleMessage(this, m_fax.importNumbers(file));
}

void NetworkFaxWindow::showProgress(const QString& text)
{
    // Shared by both steps; only the text changes between uploading and sending.
    m_lbUpload->setText(text);
    m_lbUpload->setVisible(true);
    m_progress->setVisible(true);
}

void NetworkFaxWindow::endProgress()
{
    m_lbUpload->setVisible(false);
    m_progress->setVisible(false);
    m_busy = false;
    m_send->setEnabled(true);
    unsetCursor();
}

void NetworkFaxWindow::btnSendClick()
{
    // Clicks while a fax is still being uploaded or sent are ignored.
    if (m_busy)
        return;
    FaxSubmission::Job job;
    QString detail;
    // prepare fills job and detail. detail adds specifics to the problem's message, and nothing is
    // sent while a problem is returned.
    const FaxSubmission::Problem problem =
            m_fax.prepare(m_edSubject->text(), m_edFileName->text(), m_timed->isChecked(),
                          m_edTime->dateTime(), &job, &detail);
    if (problem != FaxSubmission::Problem::None) {
        showTeleMessage(this, FaxSubmission::messageFor(problem, detail));
        return;
    }

    m_busy = true;
    m_send->setEnabled(false);
    setCursor(Qt::BusyCursor);
    showProgress(FaxSubmission::uploadingText());
    // The upload reference is shared so the background lambda writes it and the completion reads
    // it.
    auto reference = std::make_shared<QString>();
    BackgroundCall::run(
            this, [job, reference] { *reference = FaxSubmission::upload(job); },
            [this, job, reference](const std::optional<SoapError>& error) {
                // A transport error or a refused upload ends here, hiding the progress and
                // releasing the busy state. Only an accepted reference continues to the send step.
                if (error) {
                    endProgress();
                    dialogService().error(this, QStringLiteral("系统提示："), error->message());
                    Q_EMIT sendFinished();
                    return;
                }
                if (FaxSubmission::uploadRefused(*reference)) {
                    endProgress();
                    showTeleMessage(this, FaxSubmission::uploadRefusedMessage());
                    Q_EMIT sendFinished();
                    return;
                }
                sendUploaded(job, *reference);
            });
}

void NetworkFaxWindow::sendUploaded(const FaxSubmission::Job& job, const QString& reference)
{
    // m_busy and the disabled button remain from btnSendClick through this second step; only the
    // progress text changes.
    showProgress(FaxSubmission::sendingText());
    // Shared like the upload reference: the background side fills it and the completion reads it.
    auto result = std::make_shared<SendResult>();
    BackgroundCall::run(
            this, [job, reference, result] { *result = FaxSubmission::send(job, reference); },
            [this, job, result](const std::optional<SoapError>& error) {
                // endProgress runs first, so the window is usable again before the error or result
                // message appears.
                endProgress();
                if (error)
                    dialogService().error(this, QStringLiteral("系统提示："), error->message());
                else
                    showTeleMessage(this, FaxSubmission::apply(m_db, job, *result));
                Q_EMIT sendFinished();
            });
}
