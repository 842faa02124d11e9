/*
 * Connects the main window's commands to the gateway dialogs and the tele-service windows, and
 * holds the process-wide state they share. The after-window hook and the three lasting-window
 * pointers live in function-local statics. Those pointers are QPointers, so they read as null once
 * their window is destroyed. installNetCommands needs the main window: it connects each command,
 * creates the call, fax and conference windows with their customer pickers, adds them hidden, and
 * shows them by object name. Each open function destroys its modal dialog before it runs the hook.
 */
#include "NetCommands.h"

#include "BillingPanel.h"
#include "ConferenceWindow.h"
#include "GatewayBalanceDialog.h"
#include "GatewayPasswordDialog.h"
#include "GatewaySettingsDialog.h"
#include "NetworkCallWindow.h"
#include "NetworkFaxWindow.h"
#include "app/AppDataModule.h"
#include "app/ui/MainWindow.h"
#include "customers/ui/CustomerSearchDialog.h"
#include "util/Clock.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStyle>

namespace {

// A function-local static, so the hook exists on first use. An empty hook is skipped in
// afterWindowClosed.
std::function<void()>& afterHook()
{
    static std::function<void()> hook;
    return hook;
}

void afterWindowClosed()
{
    if (afterHook())
        afterHook()();
}

struct TeleWindows
{
    QPointer<NetworkCallWindow> call;
    QPointer<NetworkFaxWindow> fax;
    QPointer<ConferenceWindow> conference;
};

TeleWindows& teleWindows()
{
    static TeleWindows windows;
    return windows;
}

// Adds a window that lives until the main window goes, hidden until its command
// shows it like every other child window. It leaves the maximised state it was added
// in first: the frame would otherwise show it again, restored, when the next child
// window comes up maximised.
void addHiddenLastingWindow(MainWindow& mainForm, QWidget* window, Qt::WindowFlags extraFlags = {})
{
    // The content size is read before the window is wrapped; the sub-window is then sized to it
    // plus frame and title. For example, a 420x260 call window with a 4-pixel frame and a 22-pixel
    // title bar becomes 428x286.
    const QSize size = window->size();
    QMdiSubWindow* sub = mainForm.addLastingChildWindow(window);
    sub->setWindowFlags(sub->windowFlags() | extraFlags);
    sub->showNormal();
    const int frame = sub->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, sub);
    const int title = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub);
    sub->resize(size + QSize(2 * frame, title + frame));
    sub->hide();
}

const QString billingName = QStringLiteral("TfrmFeedLog");

// The customer search of one window in one mode, created on its first use and kept,
// with the last search, as long as the window.
CustomerPickFunction searchPicker(MainWindow* form, CustomerPicker::Mode mode)
{
    // The returned function holds a shared, guarded dialog pointer. The dialog is parented to the
    // window that first asks, and after that dialog is destroyed the next pick builds a new one.
    auto dialog = std::make_shared<QPointer<CustomerSearchDialog>>();
    return [form, mode, dialog](QWidget* window) -> std::optional<PickedCustomers> {
        if (!*dialog) {
            *dialog = new CustomerSearchDialog(form->dataModule().connData(), window);
            (*dialog)->picker().setMode(mode);
            CustomerSearchHandlers handlers;
            handlers.notice = [form](const QString& text) { form->showNotice(text); };
            handlers.dial = [form](const QString& number) { form->dialNumber(number); };
            (*dialog)->setHandlers(handlers);
        }
        // Cancel returns no value. OK returns the numbers and names the picker holds.
        if ((*dialog)->exec() != QDialog::Accepted)
            return std::nullopt;
        return PickedCustomers{(*dialog)->picker().numbers(), (*dialog)->picker().names()};
    };
}

} // namespace

namespace NetCommands {

void setAfterGatewayWindowHook(std::function<void()> hook)
{
    afterHook() = std::move(hook);
}

bool openGatewaySettings(QWidget* parent, const QSqlDatabase& db, Gateway gateway)
{
    // The dialog is scoped so it is destroyed before the hook runs. Accepted comes only from the
    // dialog's successful save.
    bool saved = false;
    {
        GatewaySettingsDialog window(toInt(gateway), db, parent);
        saved = window.exec() == QDialog::Accepted;
    }
    afterWindowClosed();
    return saved;
}

void openBalance(QWidget* parent, Gateway gateway)
{
    {
        GatewayBalanceDialog window(toInt(gateway), parent);
        window.exec();
    }
    afterWindowClosed();
}

void openPasswordChange(QWidget* parent, const QSqlDatabase& db, Gateway gateway)
{
    {
        GatewayPasswordDialog window(toInt(gateway), db, parent);
        window.exec();
    }
    afterWindowClosed();
}

NetworkCallWindow* networkCallWindow()
{
    return teleWindows().call;
}

NetworkFaxWindow* networkFaxWindow()
{
    return teleWindows().fax;
}

ConferenceWindow* conferenceWindow()
{
    return teleWindows().conference;
}

void networkDial(const QString& number)
{
    // Does nothing before installNetCommands or once the call window is gone. It dials from
    // whatever local number the window currently shows.
    if (NetworkCallWindow* window = teleWindows().call)
        window->dial(window->localNumber(), number);
}

} // namespace NetCommands

void installNetCommands(MainWindow& mainForm)
{
    MainWindow* form = &mainForm;
    // The database is fetched from the data module each time a command fires, not captured once at
    // install time.
    const auto db = [form] { return form->dataModule().connData(); };
    const auto wire = [form](MainCommand id, const std::function<void()>& open) {
        QObject::connect(form->command(id), &QAction::triggered, form, open);
    };

    wire(MainCommand::Gateway1Settings,
         [=] { NetCommands::openGatewaySettings(form, db(), Gateway::Mobile); });
    wire(MainCommand::Gateway1Balance, [=] { NetCommands::openBalance(form, Gateway::Mobile); });
    wire(MainCommand::Gateway1Password,
         [=] { NetCommands::openPasswordChange(form, db(), Gateway::Mobile); });
    // Gateway 2 settings and network basic settings both open the telecom gateway's settings, as
    // the two password commands below both open its password change.
    for (const MainCommand id : {MainCommand::Gateway2Settings, MainCommand::NetworkBasicSettings})
        wire(id, [=] { NetCommands::openGatewaySettings(form, db(), Gateway::Telecom); });
    wire(MainCommand::Gateway2Balance, [=] { NetCommands::openBalance(form, Gateway::Telecom); });
    for (const MainCommand id : {MainCommand::Gateway2Password, MainCommand::NetworkPassword})
        wire(id, [=] { NetCommands::openPasswordChange(form, db(), Gateway::Telecom); });

    TeleWindows& windows = teleWindows();
    // The three windows are created without a parent here; addHiddenLastingWindow then places them
    // in the main window.
    windows.call = new NetworkCallWindow(db());
    windows.fax = new NetworkFaxWindow(db());
    windows.conference = new ConferenceWindow(db());
    windows.call->setCustomerPicker(searchPicker(form, CustomerPicker::AllNumbers));
    windows.fax->setCustomerPicker(searchPicker(form, CustomerPicker::FaxNumbers));
    windows.conference->setCustomerPicker(searchPicker(form, CustomerPicker::AllNumbers));
    addHiddenLastingWindow(mainForm, windows.call);
    addHiddenLastingWindow(mainForm, windows.fax, Qt::WindowStaysOnTopHint);
    addHiddenLastingWindow(mainForm, windows.conference);
    // Each command shows its window by the object name its constructor set, for example TfrmDialIP
    // for the call window. No factory is passed, because the window was already added.
    for (const auto& [id, window] : {std::pair<MainCommand, QWidget*>{MainCommand::NetworkCall, windows.call},
                                     {MainCommand::NetworkFax, windows.fax},
                                     {MainCommand::Conference, windows.conference}}) {
        const QString name = window->objectName();
        wire(id, [=] { form->showChildWindow(name, nullptr); });
    }
    // A window of its own until the home page hosts the panel; the last three days.
    wire(MainCommand::BillingLog, [=] {
        // The billing panel is built by the factory on demand. Its dates run from two days before
        // today through today: on the 10th it shows the 8th to the 10th.
        form->showChildWindow(billingName, [](QWidget* parent) {
            auto* panel = new BillingPanel(parent);
            const QDate today = Clock::today();
            panel->setDates(today.addDays(-2), today);
            return panel;
        });
    });
}
