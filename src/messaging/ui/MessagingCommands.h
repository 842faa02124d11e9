#pragma once

#include "core/SendingMethod.h"

#include <QStringList>
#include <functional>

class MainWindow;
class QWidget;

// Connects "短语库管理(&T)" (and with it the navigation button "短语库管理") and
// "短信模版设置(&T)" to their windows, and "发送短信(&S)", "发送节日短信(&H)",
// "发送生日短信(&B)" and the customer list's "发送短信(&S)" to the compose window.
// sendingMethod tells the method in force (the compose window offers voice SMS with the
// telecom gateway only); without it the mobile gateway, the engine's first method, is
// assumed. Call it once, after the menus exist.
void installMessagingCommands(MainWindow& mainForm, std::function<SendingMethod()> sendingMethod = {});

namespace MessagingCommands {

// The compose window in its mode, modal, with these recipients; a prepared text (mode 3)
// goes in as the content.
void compose(MainWindow& mainForm, int mode, const QStringList& recipients, QWidget* parent,
             const QString& preparedText = QString());

} // namespace MessagingCommands
