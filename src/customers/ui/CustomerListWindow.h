#pragma once

#include "customers/CustomerFileFolder.h"
#include "customers/CustomerListModel.h"
#include "customers/CustomerStore.h"
#include "customers/SpecialNumbers.h"

#include <QSqlDatabase>
#include <QWidget>
#include <functional>
#include <optional>

class CustomerDetailTabs;
class CustomerGroupTree;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

// The customer list window "客户资料管理" ("frmCustInfo"): the group tree, the customers of
// the selected group with the toolbar and the quick filter, and the focused customer's
// detail pages. The list reads its customers as it scrolls.
class CustomerListWindow : public QWidget
{
    Q_OBJECT

public:
    CustomerListWindow(const QSqlDatabase& db, const CustomerFileFolder& folder, QWidget* parent = nullptr);
    ~CustomerListWindow() override;

    // Short notices in the main window's status bar.
    void setNotice(std::function<void(const QString&)> notice);
    void setDialer(std::function<void(const QString&)> dial);
    // Shows the field configuration modally; the window closes afterwards.
    void setFieldConfiguration(std::function<void()> configure) { m_configureFields = std::move(configure); }
    // Runs when the window has closed.
    void setClosed(std::function<void()> closed) { m_closed = std::move(closed); }
    // Opens the compose window for the customer of that id ("发送短信(&S)").
    void setSmsComposer(std::function<void(int)> compose) { m_composeSms = std::move(compose); }

    // Shows the customers of the group.
    void loadGroup(int groupId);
    void newCustomer();
    // Posts a pending new customer or pending changes; answers the focused customer.
    std::optional<int> postCustomer();
    void saveCustomer();
    void cancelEdit();
    void deleteSelectedCustomers();
    void addToQuickContacts();
    void sendSms();
    // The hidden do-not-record and reject-call commands: the focused customer's numbers.
    void addToSpecialList(SpecialNumbers::List list);
    void refreshList();
    void configureFields();
    void closeWindow();
    // The quick filter's text as the user typed it; the placeholder filters nothing.
    void applyQuickFilter(const QString& text);

    std::optional<int> focusedCustomerId() const { return m_focusedId; }
    bool isInserting() const { return m_pendingNew; }

    CustomerGroupTree* groupTree() const { return m_tree; }
    QTableView* listView() const { return m_list; }
    CustomerListModel* listModel() const { return m_model; }
    CustomerDetailTabs* detailTabs() const { return m_tabs; }
    QLabel* countLabel() const { return m_count; }
    QLabel* footerLabel() const { return m_footer; }
    QLineEdit* searchBox() const { return m_search; }
    QAction* exportAction() const { return m_export; }
    QAction* outlookAction() const { return m_outlook; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* buildListPane();
    QWidget* buildDetailForm();
    void applyUserRights();
    void focusedRowChanged(const QModelIndex& current);
    void showFocusedCustomer();
    void formEdited();
    void updateCount();
    QVariantMap formColumns() const;
    void showError(const QString& error);
    void notice(const QString& text) const;

    QSqlDatabase m_db;
    CustomerStore m_store;
    CustomerListModel* m_model;
    CustomerGroupTree* m_tree = nullptr;
    QTableView* m_list = nullptr;
    CustomerDetailTabs* m_tabs = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_footer = nullptr;
    QLineEdit* m_search = nullptr;
    QLineEdit* m_name = nullptr;
    QComboBox* m_sex = nullptr;
    QPushButton* m_phones = nullptr;
    QPlainTextEdit* m_remark = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_noRecord = nullptr;
    QAction* m_export = nullptr;
    QAction* m_outlook = nullptr;
    std::function<void(const QString&)> m_notice;
    std::function<void()> m_configureFields;
    std::function<void()> m_closed;
    std::function<void(int)> m_composeSms;
    std::optional<int> m_focusedId;
    bool m_pendingNew = false;
    bool m_dirty = false;
    bool m_showing = false;
    bool m_editingSearch = false;
};
