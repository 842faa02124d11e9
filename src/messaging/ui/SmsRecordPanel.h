#pragma once

#include "messaging/SmsRecordActions.h"
#include "messaging/SmsRecordQuery.h"

#include <QSqlDatabase>
#include <QWidget>
#include <functional>
#include <optional>

class GridFooter;
class QAction;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class SmsRecordFilterModel;
class SmsRecordModel;

// What the panel's host lends it: windows of other subsystems and the notice line.
struct SmsRecordPanelHandlers
{
    // A short notice for the user.
    std::function<void(const QString&)> notice;
    // Opens the compose window modally; without one the actions say "此功能尚未开放".
    std::function<void(const ComposeRequest&, QWidget*)> compose;
    // The customer editor on a new customer with this number; the saved customer's name
    // after OK.
    std::function<std::optional<QString>(const QString& number, QWidget*)> addCustomer;
    // The customer editor on a stored customer; the saved name after OK.
    std::function<std::optional<QString>(int customerId, QWidget*)> editCustomer;
};

// The SMS record query ("frmQrySms"): the criteria, the quick search and status
// filters over the rows read, the grid, the view panel of one message and the record
// actions. Hosts may hide the criteria and the search and run their own query.
class SmsRecordPanel : public QWidget
{
    Q_OBJECT

public:
    explicit SmsRecordPanel(const QSqlDatabase& db, QWidget* parent = nullptr);
    ~SmsRecordPanel() override;

    void setHandlers(SmsRecordPanelHandlers handlers) { m_handlers = std::move(handlers); }

    // The heading, "短信记录查询" unless a host sets its own.
    void setTitle(const QString& title);
    void setCriteriaVisible(bool visible);
    void setSearchVisible(bool visible);
    void setDates(const QDate& from, const QDate& to);

    // "查询(&F)": the criteria of the edits and the status list.
    void runQuery();
    // The latest 500 records of the day, as the SMS monitor's today's page shows them.
    void showLatestOfDay(const QDate& day);

    SmsRecordModel* recordModel() const { return m_records; }
    SmsRecordFilterModel* filterModel() const { return m_filter; }
    QTableView* grid() const { return m_grid; }
    QMenu* recordMenu() const { return m_menu; }
    QFrame* viewPanel() const { return m_plViewSms; }
    QPlainTextEdit* viewText() const { return m_memoContent; }

    // The record actions of the grid's menu, on the focused or the selected rows.
    void viewMessage();
    void replyToRecord();
    void forwardRecord();
    void resendRecords();
    void addCustomer();
    void editCustomer();
    void deleteRecords();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildCriteria(QWidget* parent);
    void buildGrid();
    void buildViewPanel();
    void buildMenu();
    void run(const SmsRecordCriteria& criteria);
    void afterQuery();
    void updateCount();
    // The record model's row of the focused grid row; none when the list is empty.
    std::optional<int> currentRow() const;
    // The record model's rows of the selected grid rows, in the order they were selected.
    QList<int> selectedRows() const;
    void openCompose(const ComposeRequest& request);
    void notice(const QString& text) const;

    QSqlDatabase m_db;
    SmsRecordActions m_actions;
    SmsRecordPanelHandlers m_handlers;
    SmsRecordModel* m_records;
    SmsRecordFilterModel* m_filter;

    QLabel* m_lbhome = nullptr;
    QWidget* m_searchPanel = nullptr;
    QWidget* m_criteriaPanel = nullptr;
    QLineEdit* m_cbSearch = nullptr;
    QComboBox* m_cbStatus = nullptr;
    QDateEdit* m_bDate = nullptr;
    QDateEdit* m_eDate = nullptr;
    QLineEdit* m_edCustName = nullptr;
    QLineEdit* m_edTel = nullptr;
    QLineEdit* m_edSmsContent = nullptr;
    QPushButton* m_cxButton1 = nullptr;
    QTableView* m_grid = nullptr;
    GridFooter* m_footer = nullptr;
    QFrame* m_plViewSms = nullptr;
    QLabel* m_viewCaption = nullptr;
    QPlainTextEdit* m_memoContent = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_deleteAction = nullptr;

    // The number and text of the message last opened with "查看短信".
    QString m_viewedNumber;
    QString m_viewedText;
};
