#pragma once

#include <QMetaType>
#include <QString>

// One row of the monitor's outgoing or incoming list. key identifies an outgoing row
// whose status cell changes while it is being sent.
struct SmsListRow
{
    int key = 0;
    QString content;
    QString number;
    QString dateTime; // "yyyy-mm-dd hh:mm:ss"
    QString name;
    QString device;
    QString status; // outgoing list only
};

Q_DECLARE_METATYPE(SmsListRow)
