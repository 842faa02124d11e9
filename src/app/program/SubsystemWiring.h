#pragma once

class MainWindow;
class SmsEngine;

// Connects the windows of every subsystem to the main window's commands and starts the
// program's SMS engine under its monitor. Called once by the program after the main
// window has been created; each subsystem adds its one install call here.
void wireSubsystems(MainWindow& mainForm, SmsEngine& engine);
