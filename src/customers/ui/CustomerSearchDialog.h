#pragma once

#include "CustomerSearchHandlers.h"
#include "customers/CustomerPicker.h"

#include <QDialog>
#include <QSqlDatabase>

class CustomerResultView;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;

// "查询客户资料": the modal customer picker of the network call, fax and conference
// windows. Searches the first 100 customers by name or company, number and address; on
// OK the picker (picker()) holds the chosen customers' numbers. The calling window
// creates it once and keeps it, so the last search stays between showings.
class CustomerSearchDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CustomerSearchDialog(const QSqlDatabase& db, QWidget* parent = nullptr);

    CustomerPicker& picker() { return m_picker; }
    void setHandlers(const CustomerSearchHandlers& handlers);

    void runSearch();
    // "修改客户资料": the editor on the focused customer; on OK the customer's mirrored
    // numbers follow its phone columns.
    void editCustomer();
    // The focused customer's numbers ("::电话列表::"), from the first column.
    void showNumbers();

    QLineEdit* nameEdit() const { return m_name; }
    QLineEdit* telEdit() const { return m_tel; }
    QLineEdit* addrEdit() const { return m_addr; }
    QPushButton* searchButton() const { return m_search; }
    CustomerResultView* resultView() const { return m_results; }
    QMenu* popupMenu() const { return m_menu; }
    QTableWidget* numbersList() const { return m_numbers; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QSqlDatabase m_db;
    CustomerPicker m_picker;
    QLineEdit* m_name;
    QLineEdit* m_tel;
    QLineEdit* m_addr;
    QPushButton* m_search;
    CustomerResultView* m_results;
    QMenu* m_menu;
    QWidget* m_numbersPopup;
    QTableWidget* m_numbers;
};
