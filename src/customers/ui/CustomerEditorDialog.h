#pragma once

#include "customers/CustomerEditor.h"
#include "customers/CustomerFileFolder.h"
#include "customers/CustomerStore.h"

#include <QDialog>
#include <QSqlDatabase>
#include <functional>
#include <memory>
#include <optional>

class CustomerDetailTabs;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The customer editor ("frmNewCust"): creates or edits one customer with its numbers
// and the other detail pages. After an OK close it tells its caller the customer's id
// and name.
class CustomerEditorDialog : public QDialog
{
    Q_OBJECT

public:
    CustomerEditorDialog(const QSqlDatabase& db, const CustomerFileFolder& folder, QWidget* parent = nullptr);
    ~CustomerEditorDialog() override;

    // A new customer, caption "新增客户资料".
    void startNew();
    // A stored customer, caption "修改客户资料".
    bool openCustomer(int customerId);
    // A number the caller already knows for the new customer.
    void setMp1(const QString& mp1);

    void setDialer(std::function<void(const QString&)> dial);
    void setNotice(std::function<void(const QString&)> notice);

    std::optional<int> resultCustomerId() const { return m_resultId; }
    QString resultCustomerName() const { return m_resultName; }
    // The user left through "自定义客户资料栏目": the caller shows the field configuration.
    bool fieldConfigurationChosen() const { return m_fieldConfiguration; }

    // Posts a pending new customer (its numbers and pages need its id).
    std::optional<int> postNewCustomer();
    void print();

    CustomerDetailTabs* detailTabs() const { return m_tabs; }
    CustomerEditor& editor() { return m_editor; }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showCustomer();
    void takeForm();
    void loadGroups();

    QSqlDatabase m_db;
    CustomerStore m_store;
    CustomerEditor m_editor;
    CustomerDetailTabs* m_tabs;
    QLineEdit* m_name;
    QComboBox* m_sex;
    QComboBox* m_group;
    QPlainTextEdit* m_remark;
    std::optional<int> m_resultId;
    QString m_resultName;
    bool m_fieldConfiguration = false;
};
