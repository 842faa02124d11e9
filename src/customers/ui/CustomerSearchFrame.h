#pragma once

#include "CustomerSearchHandlers.h"

#include <QSqlDatabase>
#include <QWidget>

class CustomerResultView;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

// "客户资料查询": the customer query the home page embeds (and, until it exists, a window
// of its own). Lists every customer that matches, newest first, reading the rows as they
// are shown; edits customers and adds them to the quick contacts.
class CustomerSearchFrame : public QWidget
{
    Q_OBJECT

public:
    explicit CustomerSearchFrame(const QSqlDatabase& db, QWidget* parent = nullptr);

    void setHandlers(const CustomerSearchHandlers& handlers);

    void runSearch();
    // "修改客户资料" and the double-click.
    void editCustomer();
    // "添加到常用联系人" for the focused customer, as the logged-in user.
    void addToQuickContacts();

    QLineEdit* nameEdit() const { return m_name; }
    QLineEdit* telEdit() const { return m_tel; }
    QLineEdit* addrEdit() const { return m_addr; }
    QPushButton* searchButton() const { return m_search; }
    QPushButton* printButton() const { return m_print; }
    CustomerResultView* resultView() const { return m_results; }
    QLabel* countLabel() const { return m_count; }
    QMenu* popupMenu() const { return m_menu; }

private:
    void updateCount();

    QSqlDatabase m_db;
    QLineEdit* m_name;
    QLineEdit* m_tel;
    QLineEdit* m_addr;
    QPushButton* m_search;
    QPushButton* m_print;
    CustomerResultView* m_results;
    QLabel* m_count;
    QMenu* m_menu;
};
