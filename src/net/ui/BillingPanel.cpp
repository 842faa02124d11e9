/*
 * Builds the billing panel: a date range, query, today and print buttons, a busy bar, the balance
 * label, the record list and its footer totals. A query first asks BillingLog::check(). It then
 * fetches on a background thread into a shared Reply, and on the GUI thread fills the model, the
 * totals and the balance. The panel emits queryFinished at each end of a started query. Print
 * hands the log's report HTML to a replaceable printer function.
 */
#include "BillingPanel.h"

#include "ColumnFooter.h"
#include "net/BackgroundCall.h"
#include "util/Clock.h"
#include "util/ui/DialogService.h"
#include "util/ui/GridStyle.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTextDocument>
#include <QVBoxLayout>
#include <memory>

namespace {

QDateEdit* dateEdit(QWidget* parent, const QString& name)
{
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(name);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setMinimumWidth(edit->sizeHint().width() + 16);
    return edit;
}

// The lambda captures html by reference. That works because exec() is modal and returns before
// html goes out of scope. Every repaint of the preview builds a fresh document.
void previewReport(QWidget* parent, const QString& html)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintPreviewDialog preview(&printer, parent);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&html](QPrinter* target) {
        QTextDocument document;
        document.setHtml(html);
        document.print(target);
    });
    preview.exec();
}

} // namespace

BillingPanel::BillingPanel(QWidget* parent)
    : QWidget(parent)
    , m_bDate(dateEdit(this, QStringLiteral("bDate")))
    , m_eDate(dateEdit(this, QStringLiteral("eDate")))
    , m_query(new QPushButton(QStringLiteral("查询(&F)"), this))
    , m_today(new QPushButton(QStringLiteral("今日账单(&T)"), this))
    , m_print(new QPushButton(QStringLiteral("打印(&P)"), this))
    , m_lbbal(new QLabel(this))
    , m_progress(new QProgressBar(this))
    , m_tlBill(new QTableView(this))
    , m_footer(new ColumnFooter(m_tlBill, this))
    , m_printReport(previewReport)
{
    setObjectName(QStringLiteral("TfrmFeedLog"));
    setWindowTitle(QStringLiteral("计费账单查询"));
    m_lbbal->setObjectName(QStringLiteral("lbbal"));
    m_tlBill->setObjectName(QStringLiteral("tlBill"));
    // Print stays off until a query returns a balance.
    m_print->setEnabled(false);
    // A 0–0 range makes the bar an endless busy indicator instead of a percentage.
    m_progress->setRange(0, 0);
    m_progress->setToolTip(BillingLog::busyText());
    m_progress->setFormat(BillingLog::busyText());
    m_progress->setVisible(false);
    m_progress->setMaximumWidth(160);

    GridStyle::apply(m_tlBill);
    m_tlBill->setModel(&m_log);
    m_tlBill->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tlBill->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tlBill->horizontalHeader()->setStretchLastSection(true);
    m_tlBill->setColumnWidth(BillingLog::Time, 150);
    m_tlBill->setColumnWidth(BillingLog::Caller, 120);
    m_tlBill->setColumnWidth(BillingLog::Called, 120);
    m_tlBill->setColumnWidth(BillingLog::HoldTime, 110);

    auto* title = new QLabel(QStringLiteral("计费账单查询"), this);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    title->setFont(titleFont);

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("开始日期"), this));
    bar->addWidget(m_bDate);
    bar->addWidget(new QLabel(QStringLiteral("结束日期"), this));
    bar->addWidget(m_eDate);
    bar->addWidget(m_query);
    bar->addWidget(m_today);
    bar->addWidget(m_print);
    bar->addWidget(m_progress);
    bar->addStretch();
    bar->addWidget(m_lbbal);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(bar);
    layout->addWidget(m_tlBill, 1);
    layout->addWidget(m_footer);

    // Opens on today to today, with the totals of the still-empty log in the footer.
    const QDate today = Clock::today();
    setDates(today, today);
    showTotals();
    connect(m_query, &QPushButton::clicked, this, &BillingPanel::btnQueryClick);
    connect(m_today, &QPushButton::clicked, this, &BillingPanel::btnTodayClick);
    connect(m_print, &QPushButton::clicked, this, &BillingPanel::btnPrintClick);
    resize(860, 480);
}

void BillingPanel::setDates(const QDate& from, const QDate& to)
{
    m_bDate->setDate(from);
    m_eDate->setDate(to);
}

void BillingPanel::showTotals()
{
    m_footer->setText(BillingLog::HoldTime, m_log.totalSecondsText());
    m_footer->setText(BillingLog::Fee, m_log.totalFeeText());
}

void BillingPanel::btnTodayClick()
{
    const QDate today = Clock::today();
    setDates(today, today);
    btnQueryClick();
}

void BillingPanel::btnQueryClick()
{
    // Drops a second query while one is out. The query and today buttons are also disabled for
    // that time.
    if (m_busy)
        return;
    switch (BillingLog::check()) {
    // No dialog is shown here for a missing account.
    case BillingLog::Problem::MissingAccount:
        return;
    case BillingLog::Problem::NoInterface:
        // The balance label is hidden so no old balance stays in view beside the error.
        m_lbbal->setVisible(false);
        dialogService().error(this, QStringLiteral("系统提示："), BillingLog::noInterfaceText());
        return;
    case BillingLog::Problem::None:
        break;
    }

    m_busy = true;
    m_query->setEnabled(false);
    m_today->setEnabled(false);
    m_progress->setVisible(true);
    // Old records and totals are cleared before the wait, so the list never shows results for a
    // range other than the one being fetched.
    m_log.clear();
    showTotals();
    // The request is built on the GUI thread from the current dates. The worker gets only copies
    // and the shared Reply, and never touches a widget.
    const BillingLog::Request request = BillingLog::request(m_bDate->date(), m_eDate->date());
    auto reply = std::make_shared<BillingLog::Reply>();
    BackgroundCall::run(
            this, [request, reply] { *reply = BillingLog::fetch(request); },
            [this, reply](const std::optional<SoapError>& error) {
                m_busy = false;
                m_query->setEnabled(true);
                m_today->setEnabled(true);
                m_progress->setVisible(false);
                // On a failed fetch the list stays empty and the balance label keeps its last
                // state.
                if (error) {
                    dialogService().error(this, QStringLiteral("系统提示："), error->message());
                    Q_EMIT queryFinished();
                    return;
                }
                // Records and totals are shown even when the balance part failed. Print is only
                // enabled further down, once a balance arrived.
                m_log.setRecords(reply->records);
                showTotals();
                if (!reply->balance) {
                    dialogService().error(this, QStringLiteral("系统提示："), reply->balanceError);
                    Q_EMIT queryFinished();
                    return;
                }
                m_lbbal->setText(BillingLog::balanceText(*reply->balance));
                m_lbbal->setVisible(true);
                m_print->setEnabled(true);
                Q_EMIT queryFinished();
            });
}

void BillingPanel::btnPrintClick()
{
    // The report is built from the loaded records and the dates currently in the two edits.
    m_printReport(this, m_log.reportHtml(m_bDate->date(), m_eDate->date()));
}
