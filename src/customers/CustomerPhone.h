#pragma once

#include <QString>

// One number of a customer as stored in cust_phone.
struct CustomerPhone
{
    // The kinds of number cust_phone.type tells apart.
    enum Type { FixedLine = 0, Mobile = 1, Fax = 2 };

    QString tel;
    int type = FixedLine;
};
