#pragma once

#include <functional>
#include <optional>

class CustomerListWindow;
class CustomerSearchFrame;
class MainWindow;
class QWidget;

// Connects the customer windows to the main window's commands: "客户资料管理(&C)" (and its
// navigation button), "新增客户资料", "客户资料查询" and "信息设置(&S)". Import, export and
// the other windows of later work stay with the main window's "此功能尚未开放".
void installCustomerCommands(MainWindow& mainForm);

namespace CustomerCommands {

// The one customer list window, brought forward or made, maximised.
CustomerListWindow* openCustomerList(MainWindow& mainForm);
// The editor on a new customer, modal; the new customer's id after OK.
std::optional<int> newCustomer(MainWindow& mainForm);
// The editor on a stored customer, modal; true after OK.
bool editCustomer(MainWindow& mainForm, int customerId, QWidget* parent);
// The customer query in a child window of its own, until the home page holds it.
CustomerSearchFrame* openCustomerSearch(MainWindow& mainForm);
// The field configuration, modal; the main window rereads its catalogue afterwards.
void configureFields(MainWindow& mainForm);
// What the customer list's "发送短信(&S)" opens for the focused customer (its id): the
// messaging wiring sets the compose window here.
void setSmsComposer(std::function<void(QWidget* parent, int customerId)> compose);

} // namespace CustomerCommands
