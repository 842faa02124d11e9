/*
 * Builds a temporary folder laid out for Gammu's dummy driver and writes SMS files into it in
 * Gammu's SMS backup text format. The constructor creates sms/1, so a connection can open before
 * any message is placed. params() points a connection at the folder. putInbox() and putMessage()
 * write one file per location. inboxFiles() and folderFiles() list the files that remain, sorted
 * by name, so tests can see which messages the driver removed.
 */
#include "DummyPhoneFolder.h"

#include <QDir>
#include <QFile>

DummyPhoneFolder::DummyPhoneFolder()
{
    // An empty inbox folder is enough for the dummy phone to be found; the Gammu tests show that a
    // missing folder makes connecting fail.
    QDir(m_dir.path()).mkpath(QStringLiteral("sms/1"));
}

PhoneConnectionParams DummyPhoneFolder::params(const QString& logFile) const
{
    PhoneConnectionParams p;
    p.device = path();
    p.connection = QStringLiteral("none");
    p.model = QStringLiteral("dummy");
    // An empty logFile leaves logging off. Any other name turns on the textall level, whose output
    // the send tests search for recipient lines.
    if (!logFile.isEmpty()) {
        p.logFile = logFile;
        p.logLevel = QStringLiteral("textall");
    }
    return p;
}

void DummyPhoneFolder::putInbox(int n, const QString& number, const QString& text, const QDateTime& sent,
                                const QString& pdu, const QString& coding) const
{
    putMessage(1, n, number, text, sent, pdu, coding);
}

void DummyPhoneFolder::putMessage(int folder, int n, const QString& number, const QString& text,
                                  const QDateTime& sent, const QString& pdu, const QString& coding) const
{
    // mkpath creates folders 2 to 5 on demand; for folder 1 it changes nothing after the
    // constructor.
    QDir(path()).mkpath(QStringLiteral("sms/%1").arg(folder));
    QString hex;
    // Text00 stores each UTF-16 code unit as four upper-case hex digits, so 'A' becomes 0041 and a
    // newline becomes 000A, keeping the whole text on one line.
    for (QChar c : text)
        hex += QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    // Placeholders are filled lowest first across the three arg() calls: the first call fills %1
    // to %5, text.size() fills %6 (Length), and folder fills %7. That is why Folder uses %7
    // although it comes before Length.
    const QString content =
            QStringLiteral("[SMSBackup000]\n"
                           "PDU = %1\n"
                           "DateTime = %2\n"
                           "State = UnRead\n"
                           "Number = \"%3\"\n"
                           "Text00 = %4\n"
                           "Coding = %5\n"
                           "Folder = %7\n"
                           "Length = %6\n"
                           "Class = -1\n")
                    .arg(pdu, sent.toString(QStringLiteral("yyyyMMdd'T'hhmmss")), number, hex, coding)
                    .arg(text.size())
                    .arg(folder);
    // The file name is only the location number, so putting the same n twice overwrites the
    // earlier file; a failed open writes nothing and reports nothing.
    QFile file(QDir(path()).filePath(QStringLiteral("sms/%1/%2").arg(folder).arg(n)));
    if (file.open(QIODevice::WriteOnly))
        file.write(content.toUtf8());
}

QStringList DummyPhoneFolder::inboxFiles() const
{
    return folderFiles(1);
}

QStringList DummyPhoneFolder::folderFiles(int folder) const
{
    // Sorting is by name, not number, so location 10 lists before 2.
    return QDir(QDir(path()).filePath(QStringLiteral("sms/%1").arg(folder)))
            .entryList(QDir::Files, QDir::Name);
}
