#pragma once

#include <QSqlDatabase>
#include <QString>

// The rows of ip_task: one per tele-service request the gateway accepted. Nothing in
// the program reads them back; they are the user's record of what was asked.
namespace TeleTaskLog {

enum class Kind { Call = 1, Fax = 2, Conference = 3 };

// create_date is now; status 0. Returns false with *error set when the row could not
// be written (nothing is then written).
bool add(const QSqlDatabase& db, Kind kind, const QString& taskId, const QString& fromtel,
         const QString& totel, const QString& subject, QString* error);

// Every number trimmed and followed by ",": the totel of faxes and conferences.
QString numberList(const QStringList& numbers);

} // namespace TeleTaskLog
