#pragma once

#include "CustomerSearchHandlers.h"
#include "customers/CustomerResultModel.h"
#include "customers/SpecialNumbers.h"

#include <QSqlDatabase>
#include <QTableView>
#include <optional>

class QMenu;

// The result grid of the search dialog and the search frame, with the commands both
// offer on the focused customer: the special number lists and the dial menu.
class CustomerResultView : public QTableView
{
    Q_OBJECT

public:
    CustomerResultView(const QSqlDatabase& db, QWidget* parent = nullptr);

    CustomerResultModel* resultModel() const { return m_model; }
    void setHandlers(const CustomerSearchHandlers& handlers) { m_handlers = handlers; }
    const CustomerSearchHandlers& handlers() const { return m_handlers; }
    // Shows the columns the catalogue shows, and of the others only those in alsoShown.
    void applyCatalogue(const QStringList& shownColumns = {});

    // Widens the shown columns to their caption and the rows read so far, up to a limit,
    // so Chinese names and addresses are not cut short.
    void fitColumns();

    std::optional<int> focusedCustomerId() const;
    // The selected customers in the list's order.
    QList<int> selectedCustomerIds() const;

    // "加入不录音名单" / "加入拒接名单" for the focused customer.
    void addToSpecialList(SpecialNumbers::List list);
    // "自动拨号": a menu of the focused customer's numbers; returns it for tests (owned by the view).
    QMenu* dialMenu();
    // "修改客户资料": true when the editor closed with OK.
    bool editFocused();

private:
    QSqlDatabase m_db;
    CustomerResultModel* m_model;
    QMenu* m_dialMenu = nullptr;
    CustomerSearchHandlers m_handlers;
};
