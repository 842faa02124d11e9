#pragma once

#include <QString>
#include <QTemporaryDir>

// A fresh program home for one test: VELMORA_HOME points at a temporary folder that
// is removed again when the object goes away.
class TestHome
{
public:
    TestHome();
    ~TestHome();

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& relative) const { return m_dir.filePath(relative); }
    // Writes a file below the home, creating its folders.
    void writeFile(const QString& relative, const QByteArray& content) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};
