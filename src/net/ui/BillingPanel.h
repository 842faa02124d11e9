#pragma once

#include "net/BillingLog.h"

#include <QDate>
#include <QWidget>
#include <functional>

class ColumnFooter;
class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;

// "计费账单查询": the charges the tele-service gateway booked over a range of days,
// with totals, and the account balance. A panel a host window shows.
class BillingPanel : public QWidget
{
    Q_OBJECT

public:
    explicit BillingPanel(QWidget* parent = nullptr);

    // Operations for the host.
    void setDates(const QDate& from, const QDate& to);

    // Shows the printed report; the print preview unless a test replaces it.
    using ReportPrinter = std::function<void(QWidget* parent, const QString& html)>;
    void setReportPrinter(ReportPrinter printer) { m_printReport = std::move(printer); }

    BillingLog& log() { return m_log; }
    QDateEdit* bDate() const { return m_bDate; }
    QDateEdit* eDate() const { return m_eDate; }
    QPushButton* queryButton() const { return m_query; }
    QPushButton* todayButton() const { return m_today; }
    QPushButton* printButton() const { return m_print; }
    QLabel* lbbal() const { return m_lbbal; }
    QTableView* tlBill() const { return m_tlBill; }
    ColumnFooter* footer() const { return m_footer; }
    QProgressBar* progress() const { return m_progress; }
    bool busy() const { return m_busy; }

Q_SIGNALS:
    // A query ended, with its outcome shown.
    void queryFinished();

private:
    void btnQueryClick();
    void btnTodayClick();
    void btnPrintClick();
    void showTotals();

    BillingLog m_log;
    QDateEdit* m_bDate;
    QDateEdit* m_eDate;
    QPushButton* m_query;
    QPushButton* m_today;
    QPushButton* m_print;
    QLabel* m_lbbal;
    QProgressBar* m_progress;
    QTableView* m_tlBill;
    ColumnFooter* m_footer;
    ReportPrinter m_printReport;
    bool m_busy = false;
};
