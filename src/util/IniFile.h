#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

// An ini file with the semantics of the Windows profile API: section and key names
// compare case-insensitively, values are taken verbatim (no quoting, no escapes), a
// missing key yields the caller's default, and every write goes to disk at once while
// leaving every other line of the file as it was (comments, unknown keys, even
// lines that are not ini syntax at all).
//
// The file is read once, when the object is made, and again only on reload() or when
// reloadIfChanged() sees another writer's change. A file that exists but cannot be
// used (unreadable, larger than maxFileSize, not a regular file) reads as empty, so
// every caller gets its defaults, and is never written over: problem() says why.
// Every file written is readable by its owner only, since conf.ini and SmsServer.ini
// hold a login token and a SIM PIN.
class IniFile
{
public:
    // Settings files are a few kilobytes; anything far larger is damage or an attack
    // and would cost memory and time at every start.
    static constexpr qint64 maxFileSize = 1024 * 1024;

    enum class Status {
        Read,       // read as it is, or missing (a write creates it)
        Unreadable, // exists but could not be opened or read
        TooLarge,   // larger than maxFileSize
        NotAFile,   // a folder, a FIFO, a device
    };

    explicit IniFile(QString path);

    const QString& path() const { return m_path; }
    Status status() const { return m_status; }
    // Empty when the file was read (or is missing); otherwise a sentence for the user
    // that names the file, says why it was not read, and that it stays untouched.
    QString problem() const;

    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // A value that is not a whole number yields the default, as Delphi's ReadInteger does.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;
    bool valueExists(const QString& section, const QString& key) const;
    bool sectionExists(const QString& section) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    // Each write returns false when the file could not be written, was refused (see
    // problem()), or the name or value holds what an ini line cannot (a line break, a
    // "=" in a key, a "]" in a section); the file on disk is then unchanged. A write
    // never changes how the rest of the file reads: when the file's own encoding could
    // not keep that promise, the whole file is stored as UTF-8 instead.
    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInteger(const QString& section, const QString& key, int value);
    bool writeBool(const QString& section, const QString& key, bool value);
    bool deleteKey(const QString& section, const QString& key);
    bool eraseSection(const QString& section);

    // Re-reads the file, picking up changes made by another IniFile on the same path.
    void reload();
    // Re-reads the file only when it changed on disk since it was last read or written
    // here (another object or process wrote it); a stat, not a read, otherwise. A file
    // changed within the last two seconds is re-read each time until it settles: a
    // second change in the same tick of the file system's clock, of the same size and
    // in place, would look unchanged to a stat. Returns whether it re-read.
    bool reloadIfChanged();

private:
    struct Line
    {
        QString text;
        QString section; // lower-cased section this line belongs to
        QString key;     // lower-cased key, empty for non key=value lines
        QString value;
        QString ending;   // the line's own terminator, kept so untouched lines stay byte for byte
        bool underHeader; // false for the lines before the first section header
    };

    // How the file was stored, so that a rewrite keeps it: UTF-8, the GBK of files
    // written on Windows, or, for a file that is neither, its bytes one to one.
    enum class Encoding { Utf8, Gbk, Bytes };

    // What identifies one version of the file on disk.
    struct Stamp
    {
        bool exists = false;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        bool operator==(const Stamp&) const = default;
    };

    static Stamp stampOf(const QString& path);
    static QString decode(const QByteArray& bytes, Encoding* encoding);
    static QByteArray encode(const QString& content, Encoding encoding);
    void parse(const QString& content);
    void rebuildIndex();
    QString content() const;
    int findKey(const QString& section, const QString& key) const;
    int findSectionHeader(const QString& section) const;
    bool save();

    QString m_path;
    QVector<Line> m_lines;
    QHash<QString, int> m_keyIndex;    // "section\nkey" -> first line
    QHash<QString, int> m_headerIndex; // section -> first header line
    Encoding m_encoding = Encoding::Utf8;
    QString m_newline;
    Status m_status = Status::Read;
    QString m_readError;
    Stamp m_stamp;
    bool m_recentlyChanged = false;
};
