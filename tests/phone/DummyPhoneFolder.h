#pragma once

#include "phone/PhoneRecords.h"

#include <QDateTime>
#include <QTemporaryDir>

// A folder for Gammu's dummy driver: the phone of connection "none", model "dummy".
// Its inbox is sms/1, one file per message in Gammu's SMS backup format.
class DummyPhoneFolder
{
public:
    DummyPhoneFolder();

    QString path() const { return m_dir.path(); }
    PhoneConnectionParams params(const QString& logFile = {}) const;

    // Places a received message in the inbox at location n (from 1).
    void putInbox(int n, const QString& number, const QString& text, const QDateTime& sent,
                  const QString& pdu = QStringLiteral("Deliver"),
                  const QString& coding = QStringLiteral("Unicode_No_Compression")) const;
    // Places a message in folder 1 (inbox) … 5; only the inbox may be taken.
    void putMessage(int folder, int n, const QString& number, const QString& text, const QDateTime& sent,
                    const QString& pdu, const QString& coding) const;
    QStringList folderFiles(int folder) const;
    QStringList inboxFiles() const;

private:
    QTemporaryDir m_dir;
};
