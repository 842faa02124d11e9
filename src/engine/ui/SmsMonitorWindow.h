#pragma once

#include <QSqlDatabase>
#include <QWidget>
#include <memory>

class ComposeArea;
class MonitorListSort;
class PhoneConnections;
class QGroupBox;
class QSortFilterProxyModel;
class QTabWidget;
class QTableView;
class QuickContactsPage;
class SmsEngine;
class SmsRecordPanel;

// The SMS monitor "发送短信": a view over the program's one SMS engine, which it
// neither starts nor stops. At the top the compose area queues SMS (on db) and offers
// the gateway's account, balance and receive commands. Its three pages: "常用联系人",
// the logged-in user's quick contacts, whose "发送" puts the number into the compose
// area; "今日短信记录", the day's latest records, read again whenever the page is shown;
// "短信网关监控", the engine's outgoing, incoming and event-log lists.
class SmsMonitorWindow : public QWidget
{
    Q_OBJECT

public:
    SmsMonitorWindow(SmsEngine& engine, PhoneConnections& phones, const QSqlDatabase& db,
                     QWidget* parent = nullptr);
    ~SmsMonitorWindow() override;

    SmsEngine& engine() const { return m_engine; }

    ComposeArea* composeArea() const { return m_composeArea; }
    QTabWidget* pages() const { return m_pages; }
    QuickContactsPage* quickContactsPage() const { return m_quickContacts; }
    SmsRecordPanel* todayPanel() const { return m_today; }
    QTableView* outgoingList() const { return m_outgoingView; }
    QTableView* incomingList() const { return m_incomingView; }
    QTableView* logList() const { return m_logView; }
    QGroupBox* outgoingGroup() const { return m_outgoingGroup; }
    QGroupBox* incomingGroup() const { return m_incomingGroup; }
    QGroupBox* logGroup() const { return m_logGroup; }

    // The counter captions of the outgoing and incoming groups.
    void refreshCounters();
    // The day's latest records, the day taken from the clock.
    void showToday();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    // The compose area's "帐号设置" and "余额查询": the gateway's account and balance.
    void accountSettingsRequested();
    void balanceRequested();

private:
    void buildQuickContactsPage(const QSqlDatabase& db);
    void buildTodayPage(const QSqlDatabase& db);
    QTableView* makeList(QGroupBox* group, QSortFilterProxyModel* proxy, MonitorListSort* sort,
                         int hiddenColumn, int stretchColumn);

    SmsEngine& m_engine;
    std::unique_ptr<MonitorListSort> m_outgoingSort;
    std::unique_ptr<MonitorListSort> m_incomingSort;
    std::unique_ptr<MonitorListSort> m_logSort;
    ComposeArea* m_composeArea;
    QTabWidget* m_pages;
    QuickContactsPage* m_quickContacts = nullptr;
    SmsRecordPanel* m_today = nullptr;
    QGroupBox* m_outgoingGroup;
    QGroupBox* m_incomingGroup;
    QGroupBox* m_logGroup;
    QTableView* m_outgoingView = nullptr;
    QTableView* m_incomingView = nullptr;
    QTableView* m_logView = nullptr;
};
