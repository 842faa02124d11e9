#pragma once

#include "customers/CustomerFileFolder.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// A file attached to a customer (cust_files).
struct CustomerFile
{
    int fileId = 0;
    QString name; // the file-name part of file_desc
    QString path; // where the stored copy lies
};

// The related files of customers: each attached file is copied into the files folder
// under a new file id and recorded, one file per transaction.
class CustomerFiles
{
public:
    CustomerFiles(const QSqlDatabase& db, const CustomerFileFolder& folder);

    std::optional<QList<CustomerFile>> list(int customerId);
    // Attaches the files in order and answers the ones attached. The first file that
    // cannot be copied or recorded ends the loop (lastError says why); the ones before
    // it stay attached.
    QList<CustomerFile> add(int customerId, const QStringList& sources);
    // Forgets the file and, after that is stored, deletes its copy when the copy lies in
    // the files folder.
    bool remove(int fileId);
    QString lastError() const { return m_lastError; }

private:
    std::optional<CustomerFile> addOne(int customerId, const QString& source);
    bool fail(const QString& error);

    QSqlDatabase m_db;
    CustomerFileFolder m_folder;
    QString m_lastError;
};
