/*
 * Loads conf.ini into the configuration and opens the "connData" connection in the program home.
 * It also relays damage reports for that one database file as a queued signal.
 */
#include "AppDataModule.h"

#include "core/AppConfig.h"
#include "core/ProgramHome.h"
#include "db/DatabaseDamage.h"
#include "db/ProgramDatabase.h"

#include <QDir>
#include <QFileInfo>

AppDataModule::AppDataModule(AppConfig& config, QObject* parent)
    : QObject(parent)
    , m_config(config)
    , m_homePath(ProgramHome::path())
    , m_conf(m_homePath.isEmpty() ? QString() : m_homePath + QStringLiteral("/conf.ini"))
{
    if (m_homePath.isEmpty())
        return;
    const QString database =
            QDir::cleanPath(QFileInfo(ProgramDatabase::filePath(m_homePath)).absoluteFilePath());
    // Reports can come from any thread. Only the cleaned absolute path of this program's database
    // matches, and the queued call moves the emit onto this object's thread.
    DatabaseDamage::setListener([this, database](const QString& filePath) {
        if (filePath == database)
            QMetaObject::invokeMethod(
                    this, [this] { Q_EMIT databaseDamaged(DatabaseDamage::message()); },
                    Qt::QueuedConnection);
    });
}

AppDataModule::~AppDataModule()
{
    // Cleared first, so a late report cannot reach a destroyed object through the captured this.
    DatabaseDamage::setListener({});
    {
        // The handle lives in its own scope, so no copy of the connection is alive when
        // removeDatabase runs.
        QSqlDatabase db = QSqlDatabase::database(connectionName(), false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(connectionName());
}

bool AppDataModule::open()
{
    // Settings load before the home check, so the configuration is filled even when open fails.
    m_config.setFileVersion(AppConfig::compiledFileVersion());
    m_config.setApplicationDirectory(m_homePath);
    m_conf.reload();
    m_config.load(m_conf);

    m_connectionError.clear();
    if (m_homePath.isEmpty()) {
        m_connectionError = QStringLiteral("找不到可以存放程序数据的目录，无法打开数据库。");
        return false;
    }
    const QSqlDatabase db =
            ProgramDatabase::open(m_homePath, connectionName(), &m_connectionError, &m_created);
    return db.isOpen();
}

QSqlDatabase AppDataModule::connData() const
{
    return QSqlDatabase::database(connectionName(), false);
}
