#pragma once

#include <QString>
#include <QStringList>

// The serial devices a phone may hang on, and the device a stored Port names.
class SerialPorts
{
public:
    // The devices present: /dev/ttyUSB*, /dev/ttyACM*, /dev/ttyS*, /dev/rfcomm*.
    static QStringList available(const QString& devDir = QStringLiteral("/dev"));
    // "com1:" … "com10:" (any case) name /dev/ttyS0 … /dev/ttyS9; anything else is a
    // device path or address already.
    static QString devicePath(const QString& port);
};
