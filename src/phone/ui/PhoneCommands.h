#pragma once

class PhoneConnections;
class QWidget;
class MainWindow;

// Connects the main window's phone commands "重新连接手机(&R)", "手机设置(&T)" and
// "查看手机信息(&V)" to the program's phone connections, lets the SMS status panel
// follow them, and runs the start-up check of the phone library. Call it once, after
// the menus exist.
void installPhoneCommands(MainWindow& mainForm);

// "手机设置(&T)": the reused settings window, modal; after OK the phones are reconnected.
// True when it closed with OK.
bool showPhoneSettings(QWidget* parent, PhoneConnections& connections);
// "查看手机信息(&V)": the reused information window, modal.
void showPhoneInformation(QWidget* parent, PhoneConnections& connections);
