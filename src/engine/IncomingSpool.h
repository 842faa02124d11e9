#pragma once

#include "net/SmsServiceTypes.h"

#include <QString>
#include <functional>

// Gateway messages that could not be stored yet. The gateway hands each message out
// once, so one that the database refused waits here, in a file of the program home,
// until a later receive stores it. One message per line as a JSON object (tabs and
// line breaks in the text stay escaped); a lock file keeps the engine and the
// command-line tool from writing it at the same time.
class IncomingSpool
{
public:
    explicit IncomingSpool(QString path);

    // The spool of the program home.
    static QString pathIn(const QString& homePath);
    QString path() const { return m_path; }

    // Adds the messages after those already waiting. False (with the reason) when the
    // file cannot be written.
    bool append(const ArrayOfStRecvSms& messages, QString* error = nullptr) const;

    // Hands every waiting message, oldest first, to store; keeps those it refused.
    // Returns the messages stored. A spool that cannot be read or locked is left for
    // the next time.
    ArrayOfStRecvSms drain(const std::function<bool(const stRecvSms&)>& store) const;

private:
    QString m_path;
};
