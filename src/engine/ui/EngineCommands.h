#pragma once

class QWidget;
class SmsMonitorWindow;
class MainWindow;

// Creates the SMS monitor (which starts the engine) and connects the main window's
// engine commands: "短信监控(&M)" brings the monitor forward maximised, "发送方式设置(&P)"
// changes the sending method, the gateway windows restart a stopped gateway, and the
// method's menu follows the engine. Call once, after the other windows exist.
void installEngineCommands(MainWindow& mainForm);

// The program's monitor; nullptr before installEngineCommands.
SmsMonitorWindow* smsMonitor();

// "发送方式设置(&P)": the choice of method; on OK a changed method is put in force, and
// then the main window enables that method's menu and opens its settings window.
void changeSendingMethod(MainWindow& mainForm, SmsMonitorWindow& monitor);
