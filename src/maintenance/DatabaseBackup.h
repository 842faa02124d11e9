#pragma once

#include <QDate>
#include <QString>

class AppConfig;

// A copy of the program's database that is consistent while the engine and the windows
// keep writing: SQLite's online backup from a connection of its own, into a file beside
// the target that takes the target's name only when complete.
class DatabaseBackup
{
public:
    // The backup folder of the settings, relative to the program home unless absolute.
    static QString defaultFolder(const AppConfig& config);
    // folder + "/calllog_" + yyyy-MM-dd + ".db".
    static QString proposedFilePath(const QString& folder, const QDate& today);

    // Copies the database at sourcePath to targetPath (replacing a file there). Returns
    // an empty text on success, else the reason; the target is then untouched. A target
    // that is the source itself is refused.
    static QString copy(const QString& sourcePath, const QString& targetPath,
                        int busyTimeoutMs = defaultBusyTimeoutMs);

    static QString failureMessage(const QString& reason) { return QStringLiteral("备份失败：") + reason; }

    static constexpr int defaultBusyTimeoutMs = 10000;
};
