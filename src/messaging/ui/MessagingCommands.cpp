#include "MessagingCommands.h"

#include "PhraseLibraryDialog.h"
#include "SmsSettingsDialog.h"
#include "app/AppDataModule.h"
#include "app/ui/MainWindow.h"
#include "messaging/ReminderSwitches.h"

#include <QAction>

void installMessagingCommands(MainWindow& mainForm)
{
    MainWindow* form = &mainForm;
    QObject::connect(form->command(MainCommand::PhraseLibrary), &QAction::triggered, form, [form] {
        PhraseLibraryDialog window(form->dataModule().connData(), form);
        window.exec();
    });
    QObject::connect(form->command(MainCommand::SmsTemplates), &QAction::triggered, form, [form] {
        const QSqlDatabase db = form->dataModule().connData();
        SmsSettingsDialog window(db, ReminderSwitches::current(db), form);
        window.exec();
    });
}
