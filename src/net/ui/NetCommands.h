#pragma once

#include "core/SendingMethod.h"

#include <QSqlDatabase>
#include <functional>

class QWidget;
class MainWindow;
class NetworkCallWindow;
class NetworkFaxWindow;
class ConferenceWindow;

// Connects the main window's gateway commands to the gateway windows: the settings,
// balance and password commands of the mobile gateway's menu, of the telecom gateway's
// menu and of the business menu's network settings each open their window for their
// gateway. Creates the network call, fax and conference windows, which live as long as
// the main window, and opens them and the billing log from the business menu.
void installNetCommands(MainWindow& mainForm);

namespace NetCommands {

// Run after any of the three windows closed, so new settings take effect: the SMS
// engine's wiring sets it to the engine's gateway start when needed.
void setAfterGatewayWindowHook(std::function<void()> hook);

// Each opens its window modally and runs the hook when it closes. Returns when the
// window has closed; the settings window returns whether it saved.
bool openGatewaySettings(QWidget* parent, const QSqlDatabase& db, Gateway gateway);
void openBalance(QWidget* parent, Gateway gateway);
void openPasswordChange(QWidget* parent, const QSqlDatabase& db, Gateway gateway);

// The tele-service windows made by installNetCommands(); nullptr before or without it.
NetworkCallWindow* networkCallWindow();
NetworkFaxWindow* networkFaxWindow();
ConferenceWindow* conferenceWindow();

// The customer windows' network dial: a call-back from the local number the network
// call window shows to this number.
void networkDial(const QString& number);

} // namespace NetCommands
