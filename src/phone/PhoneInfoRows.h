#pragma once

#include <QList>
#include <QString>

class PhoneConnections;

// The rows of the phone information window: what each connected phone said about
// itself, captioned with its slot's port. A question the phone did not answer has no row.
class PhoneInfoRows
{
public:
    struct Row
    {
        QString device;
        QString parameter;
        QString value;

        bool operator==(const Row&) const = default;
    };

    static QList<Row> build(const PhoneConnections& connections);
    // The firmware version as a decimal number, every significant digit of it.
    static QString firmwareText(double version);
};
