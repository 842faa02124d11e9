/*
 * Shows a tele-service message through the program's dialog service, choosing the dialog by the
 * message's icon.
 */
#include "TeleMessageBox.h"

#include "util/ui/DialogService.h"

void showTeleMessage(QWidget* parent, const TeleMessage& message)
{
    // An icon value outside these three cases shows no dialog at all.
    switch (message.icon) {
    case TeleMessage::Icon::Information:
        dialogService().information(parent, message.caption, message.text);
        break;
    case TeleMessage::Icon::Warning:
        dialogService().warning(parent, message.caption, message.text);
        break;
    case TeleMessage::Icon::Error:
        dialogService().error(parent, message.caption, message.text);
        break;
    }
}
