/*
 * Turns the phone information of each slot that is in use and connected into captioned rows, at
 * most three per slot.
 */
#include "phone/PhoneInfoRows.h"

#include "phone/PhoneConnections.h"
#include "phone/PhoneSlot.h"
#include "phone/SmsServerSettings.h"

QList<PhoneInfoRows::Row> PhoneInfoRows::build(const PhoneConnections& connections)
{
    QList<Row> rows;
    for (int n = 1; n <= 2; ++n) {
        const PhoneSlot* slot = connections.slot(n);
        if (!slot->inUse() || !slot->connected())
            continue;
        const QString port = connections.settings().port(n);
        const PhoneInfo info = slot->phoneInfo();
        if (info.manufacturer) {
            QString value = *info.manufacturer;
            // A model appears only after a manufacturer; a model without one gives no row.
            if (info.model)
                value += QLatin1Char(' ') + *info.model;
            rows.append({port, QStringLiteral("手机型号"), value});
        }
        if (info.imei)
            rows.append({port, QStringLiteral("序列号(IMEI)"), *info.imei});
        if (info.firmware)
            rows.append({port, QStringLiteral("固件版本"), firmwareText(*info.firmware)});
    }
    return rows;
}

QString PhoneInfoRows::firmwareText(double version)
{
    // The 'g' format with 15 significant digits drops trailing zeros, so 5.31 gives "5.31".
    return QString::number(version, 'g', 15);
}
