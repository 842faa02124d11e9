/*
 * Hands the main form to each subsystem's installer in turn, auth, phone, net, then engine, to
 * attach its commands.
 */
#include "SubsystemCommands.h"

#include "TMainForm.h"
#include "auth/ui/AuthCommands.h"
#include "engine/phone/ui/PhoneCommands.h"
#include "engine/ui/EngineCommands.h"
#include "net/ui/NetCommands.h"

void wireSubsystemCommands(TMainForm& mainForm)
{
    installAuthCommands(mainForm);
    installPhoneCommands(mainForm);
    installNetCommands(mainForm);
    installEngineCommands(mainForm);
}
