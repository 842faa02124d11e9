#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// An ini file with the semantics of the Windows profile API: section and key names
// compare case-insensitively, values are taken verbatim (no quoting, no escapes), a
// missing key yields the caller's default, and every write goes to disk at once while
// leaving every other line of the file as it was (comments, unknown keys, even
// lines that are not ini syntax at all).
class IniFile
{
public:
    explicit IniFile(QString path);

    const QString& path() const { return m_path; }

    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // A value that is not a whole number yields the default, as Delphi's ReadInteger does.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;
    bool valueExists(const QString& section, const QString& key) const;
    bool sectionExists(const QString& section) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    // Each write returns false when the file could not be written; the file on disk
    // is then unchanged.
    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInteger(const QString& section, const QString& key, int value);
    bool writeBool(const QString& section, const QString& key, bool value);
    bool deleteKey(const QString& section, const QString& key);
    bool eraseSection(const QString& section);

    // Re-reads the file, picking up changes made by another IniFile on the same path.
    void reload();

private:
    struct Line
    {
        QString text;
        QString section; // lower-cased section this line belongs to
        QString key;     // lower-cased key, empty for non key=value lines
        QString value;
        QString ending; // the line's own terminator, kept so untouched lines stay byte for byte
    };

    // How the file was stored, so that a rewrite keeps it: UTF-8, the GBK of files
    // written on Windows, or, for a file that is neither, its bytes one to one.
    enum class Encoding { Utf8, Gbk, Bytes };

    QString storedForm(const QString& text) const;
    int findKey(const QString& section, const QString& key) const;
    int findSectionHeader(const QString& section) const;
    bool save();

    QString m_path;
    QVector<Line> m_lines;
    Encoding m_encoding = Encoding::Utf8;
    QString m_newline;
};
