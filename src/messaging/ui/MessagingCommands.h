#pragma once

class MainWindow;

// Connects "短语库管理(&T)" (and with it the navigation button "短语库管理") and
// "短信模版设置(&T)" to their windows. Call it once, after the menus exist.
void installMessagingCommands(MainWindow& mainForm);
