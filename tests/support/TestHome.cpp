/*
 * Points the program-home variable at a temporary folder for the object's life and restores the
 * previous value afterwards.
 */
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TestHome::TestHome()
    : m_previous(qgetenv("VELMORA_HOME"))
{
    qputenv("VELMORA_HOME", m_dir.path().toLocal8Bit());
}

TestHome::~TestHome()
{
    // A previously empty value is treated as unset.
    if (m_previous.isEmpty())
        qunsetenv("VELMORA_HOME");
    else
        qputenv("VELMORA_HOME", m_previous);
}

void TestHome::writeFile(const QString& relative, const QByteArray& content) const
{
    const QString path = filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
}
