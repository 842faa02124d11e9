/*
 * Resolves the program home in a fixed order: VELMORA_HOME when set, then the executable's folder
 * if a QCoreApplication exists and that folder is writable, then velmora-sms under the XDG data
 * home. A folder that cannot be created gives an empty string; the search does not go on to the
 * next choice.
 */
#include "ProgramHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString ProgramHome::path()
{
    const QString fromEnvironment = qEnvironmentVariable("VELMORA_HOME");
    if (!fromEnvironment.isEmpty()) {
        if (!QDir().mkpath(fromEnvironment))
            return {};
        return QDir(fromEnvironment).absolutePath();
    }
    if (QCoreApplication::instance()) {
        const QString appDir = QCoreApplication::applicationDirPath();
        if (QFileInfo(appDir).isWritable())
            return appDir;
    }
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty())
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    const QString home = dataHome + QStringLiteral("/velmora-sms");
    if (!QDir().mkpath(home))
        return {};
    return home;
}

QString ProgramHome::filePath(const QString& relative)
{
    return path() + u'/' + relative;
}
