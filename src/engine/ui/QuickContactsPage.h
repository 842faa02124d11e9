#pragma once

#include <QSqlDatabase>
#include <QWidget>
#include <functional>
#include <optional>

class QAction;
class QLineEdit;
class QMenu;
class QModelIndex;
class QTreeView;
class QuickContactList;

// The SMS monitor's page "常用联系人": the logged-in user's quick contacts, a search box
// over their names, and the commands that send to a contact, add a new customer's
// numbers and remove a contact.
class QuickContactsPage : public QWidget
{
    Q_OBJECT

public:
    // Opens the customer editor on a new customer; the saved customer's id after OK.
    using NewCustomer = std::function<std::optional<int>(QWidget* owner)>;

    QuickContactsPage(const QSqlDatabase& db, int userId, QWidget* parent = nullptr);
    ~QuickContactsPage() override;

    void setNewCustomer(NewCustomer newCustomer) { m_newCustomer = std::move(newCustomer); }

    QuickContactList* contacts() const { return m_contacts; }
    QTreeView* tree() const { return m_tree; }
    QLineEdit* searchBox() const { return m_cbSearch; }
    QMenu* menu() const { return m_menu; }

    // "发送短信": the focused contact's number goes to the compose area.
    void sendFocused();
    // "新增客户到常用联系人".
    void addNewCustomer();
    // "删除": the focused contact, after the question.
    void removeFocused();

Q_SIGNALS:
    // A number for the compose area's recipients.
    void sendRequested(const QString& number);

private:
    void search(const QString& text);
    void placeSendButtons();
    std::optional<int> focusedRow() const;
    void reportError();

    QuickContactList* m_contacts;
    NewCustomer m_newCustomer;
    QLineEdit* m_cbSearch;
    QTreeView* m_tree;
    QMenu* m_menu;
};
