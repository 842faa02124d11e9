/*
 * Installs each subsystem's commands on the main window in a fixed order; only the engine,
 * maintenance and messaging installs are handed the engine.
 */
#include "SubsystemWiring.h"

#include "app/ui/MainWindow.h"
#include "auth/ui/AuthCommands.h"
#include "customers/ui/CustomerCommands.h"
#include "engine/SmsEngine.h"
#include "engine/ui/EngineCommands.h"
#include "maintenance/ui/MaintenanceCommands.h"
#include "messaging/ui/MessagingCommands.h"
#include "messaging/ui/RecordQueryCommands.h"
#include "net/ui/NetCommands.h"
#include "phone/ui/PhoneCommands.h"

void wireSubsystems(MainWindow& mainForm, SmsEngine& engine)
{
    installAuthCommands(mainForm);
    installPhoneCommands(mainForm);
    installNetCommands(mainForm);
    installCustomerCommands(mainForm);
    installRecordQueryCommands(mainForm);
    installEngineCommands(mainForm, engine);
    installMaintenanceCommands(mainForm, engine);
    // Messaging gets a function rather than a value, so each call reads the engine's current
    // method; the captured reference requires the engine to outlive every call.
    installMessagingCommands(mainForm, [&engine] { return engine.method(); });
}
