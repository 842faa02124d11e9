#pragma once

#include <QString>

// One number of a customer as stored in cust_phone.
struct CustomerPhone
{
    // The kinds of number cust_phone.type tells apart.
    enum Type { FixedLine = 0, Mobile = 1, Fax = 2 };

    QString tel;
    int type = FixedLine;

    // A number as a user typed it: its digits only, and the type its prefix suggests
    // (mobile for 13, 15, 013 and 015, a fixed line otherwise).
    static CustomerPhone fromTyped(const QString& typed);
    static Type typeForDigits(const QString& digits);
};
