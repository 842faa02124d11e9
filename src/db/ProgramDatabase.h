#pragma once

#include <QSqlDatabase>
#include <QString>

// The program's own database, data/calllog2.db below the program home.
class ProgramDatabase
{
public:
    // Opens the database of the program home under the given connection name. When the
    // file is missing (or empty) it is built in the delivered state (Schema +
    // DeliveredState) in a side file and moved into place only when complete, with
    // mode 0600; *created then says so; a failed build leaves nothing behind. A file
    // that is not a database, is truncated or damaged (a small file is checked page by
    // page at its first open in the process), is known to be damaged, lacks the
    // program's tables or is read-only is refused: error gets a Chinese message naming
    // the file and the reason (a full disk is named as such), the connection stays
    // registered but closed, and the file is left exactly as it was. The upgrades are
    // not run here (MainUpgrade, MonitorUpgrade).
    static QSqlDatabase open(const QString& homePath, const QString& connectionName, QString* error,
                             bool* created = nullptr);

    // homePath + "/data/calllog2.db".
    static QString filePath(const QString& homePath);

    // Schema::create and DeliveredState::populate in one transaction on an open, empty
    // database (tests and tools build databases anywhere with it).
    static bool createDelivered(const QSqlDatabase& db, QString* error);
};
