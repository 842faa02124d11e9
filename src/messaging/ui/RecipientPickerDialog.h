#pragma once

#include "messaging/RecipientPicker.h"

#include <QDialog>
#include <QSqlDatabase>
#include <QStringList>

class CustomerGroupTree;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;
class RecipientBulkAdd;

// The recipient picker ("收信人"): customers of the chosen group (or today's birthday
// customers) on the left, the recipient list on the right. Adding a whole group or every
// customer runs in slices with a progress bar, so the window keeps answering.
class RecipientPickerDialog : public QDialog
{
    Q_OBJECT

public:
    // mode: RecipientPicker::birthdayMode or any other value (the groups).
    RecipientPickerDialog(const QSqlDatabase& db, int mode, QWidget* parent = nullptr);

    // The number of every recipient row, in order: what the opener reads after OK.
    QStringList numbers() const { return m_picker.list().numbers(); }
    const RecipientList& recipients() const { return m_picker.list(); }
    bool isAdding() const;

    CustomerGroupTree* groupTree() const { return m_cgTree; }
    QTableView* customerGrid() const { return m_customers; }
    QTableView* recipientGrid() const { return m_cLvPhone; }
    QComboBox* searchBox() const { return m_cbSearch; }
    QLabel* customerCount() const { return m_lbCustCount; }
    QLabel* numberCount() const { return m_lbTelCount; }
    QProgressBar* progressBar() const { return m_progress; }

    // The window's commands.
    void addFocusedCustomer();
    void addCustomerAt(int row);
    void addGroup();
    void addAll();
    void reloadTree();
    void removeSelected();
    void clearRecipients();

    void done(int result) override;

private:
    void chooseNode();
    void filterCustomers(const QString& text);
    void rememberSearch();
    void startAdding(std::optional<RecipientPicker::Rows> rows);
    void addingFinished();
    void updateNumberCount();
    void updateButtons();
    void showDatabaseError(const QString& error);

    RecipientPicker m_picker;
    RecipientBulkAdd* m_bulk;
    CustomerGroupTree* m_cgTree;
    QStandardItemModel* m_customerModel;
    QSortFilterProxyModel* m_customerFilter;
    QTableView* m_customers;
    QComboBox* m_cbSearch;
    QTableView* m_cLvPhone;
    QLabel* m_lbCustCount;
    QLabel* m_lbTelCount;
    QProgressBar* m_progress;
    QPushButton* m_btAddSingle;
    QPushButton* m_btnAddSel;
    QPushButton* m_btnAddAll;
    QPushButton* m_btnRefresh;
    QPushButton* m_btnDel;
    QPushButton* m_btnClr;
    QPushButton* m_btnOk;
};
