#pragma once

#include <QString>

// The folder that holds every file of the program: conf.ini, SmsServer.ini, the
// database under data/, Config/, log/ and the event log. VELMORA_HOME names it when
// set; otherwise it is the executable's folder when that is writable (a portable
// install), else $XDG_DATA_HOME/velmora-sms.
class ProgramHome
{
public:
    // The folder, without a trailing separator; created when it does not exist yet.
    // Empty when no usable folder could be found or created.
    static QString path();
    // A path below the home; relative uses "/" (e.g. "data/calllog2.db").
    static QString filePath(const QString& relative);
};
