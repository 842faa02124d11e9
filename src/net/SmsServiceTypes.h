#pragma once

#include <QList>
#include <QString>

// A message the gateway received for the account.
struct stRecvSms
{
    QString fromtel;
    QString smsmsg;
    QString recvtime;
};

using ArrayOfStRecvSms = QList<stRecvSms>;
