#pragma once

class MainWindow;
class SmsEngine;

// Connects "数据备份(&B)", "数据恢复(&R)" and "软件在线升级(&U)" to their windows. A
// successful restore or update ends the program as leaving it does: the engine stops
// first. Call it once, after the menus exist.
void installMaintenanceCommands(MainWindow& mainForm, SmsEngine& engine);
