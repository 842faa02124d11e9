#pragma once

#include <QString>
#include <QStringList>

// A remembered list of numbers kept in a text file, one number a line (the network
// call window's local and other-party numbers). Only the first entries survive a save.
class NumberHistory
{
public:
    static constexpr int kept = 20;

    // An empty path: a list that lives in memory only.
    explicit NumberHistory(QString path);

    const QString& path() const { return m_path; }
    const QStringList& entries() const { return m_entries; }

    // Reads the file when it exists; blank lines are skipped.
    void load();
    // Cuts the list to its first entries and writes it. False with *error when the file
    // could not be written (the old file then stays as it was); nothing to write without
    // a path.
    bool save(QString* error);

    // Adds the trimmed number at the end unless it is blank or already listed.
    void appendIfNew(const QString& number);
    // Puts the number first, even when it is listed further down already.
    void prepend(const QString& number);

private:
    QString m_path;
    QStringList m_entries;
};
