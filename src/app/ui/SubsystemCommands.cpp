#include "SubsystemCommands.h"

#include "TMainForm.h"
#include "auth/ui/AuthCommands.h"

void wireSubsystemCommands(TMainForm& mainForm)
{
    installAuthCommands(mainForm);
}
