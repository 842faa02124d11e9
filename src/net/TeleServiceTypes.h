#pragma once

#include <QList>
#include <QString>

// The record types of the tele-service gateway (gateway 2); fields in wire order.

struct MsgContentData
{
    int arrtype = 0;
    QString content;
};

struct SendResult
{
    int Result = 0; // one of TeleService's result codes (ResultCodes::teleServiceText)
    QString SysMsgID;
};

struct returnvalue
{
    QString MsgID;
    QString Mobile;
    QString CallingID;
    QString Starttime;
    int phonenum = 0;
    int Digits = 0;
    int error = 0;
    QString Result;
    QString Charge;
};

struct User_Record_Data
{
    QString TeleNo;
    QString Starttime;
    QString Filename;
};

struct MsgidSearch
{
    QString Mobile;
    QString Starttime;
    int phonenum = 0;
    int Result = 0;
};

struct ClientBalance
{
    QString feecode; // hundredths of a yuan, decimal digits
    int returnvalue = 0;
};

struct CallResult
{
    int Result = 0; // 0 = accepted
    QString CallTaskID;
};

struct ConfResult
{
    int Result = 0; // 0 = accepted
    QString ConfTaskID;
};

struct returnFeeRecord
{
    QString CallerID;
    QString CalledID;
    QString RecTime;
    int HoldTime = 0; // seconds
    int FeeCode = 0;  // hundredths of a yuan
    int fl = 0;       // rate, hundredths of a yuan
    int Flag_ID = 0;  // business type
    int Result = 0;
};

struct CallStateResult
{
    QString CallPhone;
    QString CallTime;
    int Result = 0;
};

struct ConfStateResult
{
    QString CallPhone;
    QString CallTime;
    int Result = 0; // conference state code
};

using ArrayOfMsgContentData = QList<MsgContentData>;
using ArrayOfReturnvalue = QList<returnvalue>;
using ArrayOfUser_Record_Data = QList<User_Record_Data>;
using ArrayOfMsgidSearch = QList<MsgidSearch>;
using ArrayOfReturnFeeRecord = QList<returnFeeRecord>;
using ArrayOfCallStateResult = QList<CallStateResult>;
using ArrayOfConfStateResult = QList<ConfStateResult>;
