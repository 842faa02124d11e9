#pragma once

#include "util/IniFile.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>

class AppConfig;

// The data module: created first, it reads conf.ini into AppConfig and opens connData,
// the one database connection of the user-interface thread that every data set of the
// windows works on. It shows nothing; the caller presents a connection failure.
class AppDataModule : public QObject
{
    Q_OBJECT

public:
    // Fills the given configuration (AppConfig::current() in the program).
    explicit AppDataModule(AppConfig& config, QObject* parent = nullptr);
    ~AppDataModule() override;

    static QString connectionName() { return QStringLiteral("connData"); }

    // Reads conf.ini, then opens the database of the program home, creating it in its
    // delivered state when missing. Returns false when the database could not be
    // opened; connData() then stays closed and connectionError() says why. The
    // settings are loaded either way.
    bool open();

    QSqlDatabase connData() const;
    QString connectionError() const { return m_connectionError; }
    // Whether DataModuleCreate had to build a new database file.
    bool createdDatabase() const { return m_created; }

    // The program home, without a trailing separator.
    QString homePath() const { return m_homePath; }
    IniFile& conf() { return m_conf; }
    AppConfig& config() { return m_config; }

Q_SIGNALS:
    // The program's database was found damaged while the program worked (on any
    // thread); nothing more is written into it. Emitted once, on the data module's
    // thread, with the text to show the user.
    void databaseDamaged(const QString& message);

private:
    AppConfig& m_config;
    QString m_homePath;
    IniFile m_conf;
    QString m_connectionError;
    bool m_created = false;
};
