#pragma once

#include <QString>

// The folder "files" in the program home that holds the stored copies of the files
// attached to customers and business records. A copy is named "cust" + file id + the
// attached file's own name (file 12, offer.doc: cust12offer.doc).
//
// The database names the copies by path, and a database may come from anywhere: a
// stored path is only ever deleted when it lies inside this folder, so no row can make
// the program delete any other file.
class CustomerFileFolder
{
public:
    // The folder below the given program home.
    explicit CustomerFileFolder(const QString& folderPath);
    static CustomerFileFolder ofProgramHome();
    static QString relativePath() { return QStringLiteral("files"); }

    QString path() const { return m_path; }

    // "cust" + fileId + the file-name part of source.
    static QString storedName(int fileId, const QString& source);

    // Copies source into the folder under storedName() (creating the folder, replacing
    // an older copy of the same name) and returns the copy's path; empty on failure,
    // with error naming the file at fault.
    QString copyIn(const QString& source, int fileId, QString* error = nullptr) const;

    // Whether storedPath, once symbolic links and ".." are resolved, is a file below the
    // folder. A relative path counts from the folder.
    bool contains(const QString& storedPath) const;

    // Deletes storedPath from disk when contains() says so. True when a file was deleted.
    bool removeIfInside(const QString& storedPath) const;

private:
    QString m_path;
};
