#pragma once

class MainWindow;
class SmsRecordPanel;
struct SmsRecordPanelHandlers;

// Connects the SMS record query to the main window: "短信记录查询(&S)" and its
// navigation button open it in a child window of its own, until the home page holds it.
// Adding and changing customers go through the customer editor; the compose window's
// actions say "此功能尚未开放" until it exists.
void installRecordQueryCommands(MainWindow& mainForm);

namespace RecordQueryCommands {

// What a record panel of the main window is lent: the notice line and the customer
// editor.
SmsRecordPanelHandlers panelHandlers(MainWindow& mainForm);
// The one record query window, brought forward or made.
SmsRecordPanel* openRecordQuery(MainWindow& mainForm);

} // namespace RecordQueryCommands
