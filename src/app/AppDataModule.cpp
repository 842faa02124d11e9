#include "AppDataModule.h"

#include "core/AppConfig.h"
#include "core/ProgramHome.h"
#include "db/ProgramDatabase.h"

AppDataModule::AppDataModule(AppConfig& config, QObject* parent)
    : QObject(parent)
    , m_config(config)
    , m_homePath(ProgramHome::path())
    , m_conf(m_homePath.isEmpty() ? QString() : m_homePath + QStringLiteral("/conf.ini"))
{}

AppDataModule::~AppDataModule()
{
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName(), false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(connectionName());
}

bool AppDataModule::open()
{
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
