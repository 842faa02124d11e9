#pragma once

class MainWindow;

// Connects the windows of every subsystem to the main window's commands. Called once
// by the program after the main window has been created; each subsystem adds its one
// install call here.
void wireSubsystems(MainWindow& mainForm);
