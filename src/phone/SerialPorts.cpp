/*
 * Lists the serial devices in a folder and turns stored COM port names into device paths.
 */
#include "phone/SerialPorts.h"

#include <QDir>
#include <QRegularExpression>

QStringList SerialPorts::available(const QString& devDir)
{
    const QDir dir(devDir);
    QStringList ports;
    for (const QString& pattern : {QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*"),
                                   QStringLiteral("ttyS*"), QStringLiteral("rfcomm*")}) {
        // QDir::System is needed to include device nodes, which are not regular files.
        QStringList names =
                dir.entryList({pattern}, QDir::System | QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        // ttyS10 after ttyS9.
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
            // Shorter names come first and equal lengths sort by text. The pattern loop sets the
            // grouping, so every ttyUSB device precedes every ttyACM device.
            return a.size() != b.size() ? a.size() < b.size() : a < b;
        });
        // Full paths: "ttyUSB0" in "/dev" gives "/dev/ttyUSB0".
        for (const QString& name : std::as_const(names))
            ports.append(dir.filePath(name));
    }
    return ports;
}

QString SerialPorts::devicePath(const QString& port)
{
    // com1: captures 1 and gives /dev/ttyS0, and com10: gives /dev/ttyS9. com0: and com11: do not
    // match, and a non-matching port comes back unchanged, spaces included.
    static const QRegularExpression com(QStringLiteral("^com([1-9]|10):$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = com.match(port.trimmed());
    if (!match.hasMatch())
        return port;
    return QStringLiteral("/dev/ttyS%1").arg(match.captured(1).toInt() - 1);
}
