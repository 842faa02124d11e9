/*
 * Wires the main window's three phone commands to the PhoneConnections singleton and runs the two
 * modal phone windows. installPhoneCommands shows a warning when the library reports a version
 * mismatch, routes status text into the SMS status panel, and connects each action. The settings
 * and information actions go through showPhoneSettings and showPhoneInformation. Each of those
 * keeps one window in a file-level QPointer and builds a new one only when the old one is gone or
 * the parent has changed.
 */
#include "phone/ui/PhoneCommands.h"

#include "app/ui/MainWindow.h"
#include "phone/GammuPhoneLibrary.h"
#include "phone/PhoneConnections.h"
#include "phone/PhoneInfoRows.h"
#include "phone/ui/PhoneInfoDialog.h"
#include "phone/ui/PhoneSettingsDialog.h"
#include "util/ui/DialogService.h"

#include <QAction>
#include <QLabel>
#include <QPointer>

namespace {

// The reused windows live from their first use until their parent goes.
template <typename Window, typename... Args>
Window* reused(QPointer<Window>& window, QWidget* parent, Args&... args)
{
    // The QPointer becomes null once Qt deletes the window along with its parent. A different
    // parent also gets a new window, while the old one stays owned by its own parent.
    if (!window || window->parentWidget() != parent)
        window = new Window(args..., parent);
    return window;
}

QPointer<PhoneSettingsDialog> settingsWindow;
QPointer<PhoneInfoDialog> informationWindow;

} // namespace

void installPhoneCommands(MainWindow& mainForm)
{
    MainWindow* form = &mainForm;
    const QString mismatch = GammuPhoneLibrary::versionMismatchMessage();
    // Only a non-empty message is shown, as a warning with a single OK button.
    if (!mismatch.isEmpty())
        dialogService().message(form, DialogService::Icon::Warning, QString(), mismatch, QMessageBox::Ok,
                                QMessageBox::Ok);

    PhoneConnections& connections = PhoneConnections::instance();
    QObject::connect(&connections, &PhoneConnections::statusTextChanged, form, [form](const QString& text) {
        // plStatusSms may return null, and then the status text is dropped.
        if (QLabel* panel = form->plStatusSms())
            panel->setText(text);
    });
    QObject::connect(mainForm.command(MainCommand::PhoneReconnect), &QAction::triggered, form,
                     [] { PhoneConnections::instance().restartConnections(); });
    QObject::connect(mainForm.command(MainCommand::PhoneSettings), &QAction::triggered, form,
                     [form] { showPhoneSettings(form, PhoneConnections::instance()); });
    QObject::connect(mainForm.command(MainCommand::PhoneInformation), &QAction::triggered, form,
                     [form] { showPhoneInformation(form, PhoneConnections::instance()); });
}

bool showPhoneSettings(QWidget* parent, PhoneConnections& connections)
{
    PhoneSettingsDialog* window = reused(settingsWindow, parent, connections.settings());
    // Reloading before each exec discards any edits left from an earlier showing that ended with
    // Cancel.
    window->loadSettings();
    const bool ok = window->exec() == QDialog::Accepted;
    window->hide();
    // The connections restart only on OK, so Cancel leaves the running connections untouched.
    if (ok)
        connections.restartConnections();
    return ok;
}

void showPhoneInformation(QWidget* parent, PhoneConnections& connections)
{
    PhoneInfoDialog* window = reused(informationWindow, parent);
    // The rows are rebuilt from the connections on every showing, so earlier answers are never
    // shown again.
    window->setRows(PhoneInfoRows::build(connections));
    window->exec();
}
