#pragma once

class MainWindow;
class SmsEngine;
class SmsMonitorWindow;

// Shows the program's SMS engine in the main window and starts it: the SMS monitor is
// added as a lasting child window (closing it only hides it), "短信监控(&M)" brings it
// back maximised, "发送方式设置(&P)" changes the engine's sending method, the gateway
// windows start the engine's gateway when needed, the method's menu follows the engine
// and its notices go to the pop-up. Call once, after the other windows exist. Returns
// the monitor, which the main window owns.
SmsMonitorWindow* installEngineCommands(MainWindow& mainForm, SmsEngine& engine);

// "发送方式设置(&P)": the choice of method; on OK a changed method is put in force, and
// then the main window enables that method's menu and opens its settings window.
void changeSendingMethod(MainWindow& mainForm, SmsEngine& engine);
