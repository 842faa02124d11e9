#pragma once

#include "util/IniFile.h"

#include <QList>
#include <QMutex>
#include <QString>

// The engine's settings file SmsServer.ini in the program home: section "general" and
// one section per device slot, "modem1" and "modem2". The file is read once and again
// only when it changed on disk, so that what the settings window (or another process)
// wrote is what the engine reads next, from any thread, without a read per getter.
// Numeric values are stored as typed; the *Number/*Retries/*Timeout readers give the
// defaults for text that is not a whole number.
class SmsServerSettings
{
public:
    // One slot's section.
    struct Modem
    {
        bool receive = false;
        bool send = false;
        QString port;
        QString connection;
        QString pin;
        bool useGammuLog = false;
        QString gammuLog;
        QString gammuLogLevel;
        bool useSendLog = false;
        bool useReceiveLog = false;
        QString sendLog;
        QString receiveLog;
    };

    // One entry of the special-number cost list.
    struct SpecialCost
    {
        QString number;
        QString cost;
    };

    // The three lists of the SMS monitor whose sort order is kept.
    enum class SortList { Outgoing, Incoming, GatewayLog };

    // The file in the program home.
    SmsServerSettings();
    explicit SmsServerSettings(const QString& path);

    QString path() const;
    static QString defaultPath();
    // Why the file was not read (see IniFile::problem()); empty when it was.
    QString problem() const;

    // general
    bool useGatewayLog() const;
    QString gatewayLog() const;
    static QString defaultGatewayLog();
    QString smsNumberText() const;
    int smsNumber() const;
    QString smsSendingRetriesText() const;
    int smsSendingRetries() const;
    QString smsSendingTimeoutText() const;
    int smsSendingTimeout() const;
    bool collectSms() const;
    QList<SpecialCost> specialCosts() const;
    QString otherSmsCost() const;
    QString smsCurrency() const;
    QString receiveDir() const;
    QString sendDir() const;
    int sortColumn(SortList list) const;
    bool sortUp(SortList list) const;

    bool setUseGatewayLog(bool value);
    bool setGatewayLog(const QString& value);
    bool setSmsNumber(const QString& value);
    bool setSmsSendingRetries(const QString& value);
    bool setSmsSendingTimeout(const QString& value);
    bool setCollectSms(bool value);
    bool setSpecialCost(int n, const SpecialCost& entry); // n from 1
    // Removes entry n so that a list read from 1 upward ends before it.
    bool removeSpecialCost(int n);
    bool setOtherSmsCost(const QString& value);
    bool setSmsCurrency(const QString& value);
    bool setReceiveDir(const QString& value);
    bool setSendDir(const QString& value);
    bool setSort(SortList list, int column, bool up);

    // modemN (slot 1 or 2)
    Modem modem(int slot) const;
    bool receive(int slot) const;
    bool send(int slot) const;
    // The slot is connected when it may send or receive.
    bool switchedOn(int slot) const { return send(slot) || receive(slot); }
    QString port(int slot) const;
    QString connection(int slot) const;
    QString pin(int slot) const;
    bool useGammuLog(int slot) const;
    QString gammuLog(int slot) const;
    QString gammuLogLevel(int slot) const;
    static QString defaultGammuLog(int slot);

    // Writes the slot's keys in the order Receive, Send, Port, Connection, PIN,
    // UseSendLog, UseReceiveLog, ReceiveLog, SendLog, GammuLog, GammuLogLevel, UseGammuLog.
    bool writeModem(int slot, const Modem& modem);
    bool setReceive(int slot, bool value);
    bool setSend(int slot, bool value);
    bool setPort(int slot, const QString& value);
    bool setConnection(int slot, const QString& value);
    bool setPin(int slot, const QString& value);
    bool deletePin(int slot);
    bool setUseGammuLog(int slot, bool value);
    bool setGammuLog(int slot, const QString& value);
    bool setGammuLogLevel(int slot, const QString& value);

    static QString section(int slot);

private:
    QString readString(const QString& section, const QString& key, const QString& defaultValue) const;
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;
    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeBool(const QString& section, const QString& key, bool value);
    bool deleteKey(const QString& section, const QString& key);

    mutable QMutex m_mutex;
    mutable IniFile m_file;
};
