#pragma once

#include "net/TeleMessage.h"

class QWidget;

// Shows what the tele-service logic says, in the program's message box.
void showTeleMessage(QWidget* parent, const TeleMessage& message);
