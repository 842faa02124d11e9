/*
 * Keeps the cust_files rows and the stored file copies in step. addOne() takes a new file id,
 * copies the source and inserts the row in one transaction; it removes the copy if the insert or
 * the commit fails. add() calls addOne() per source until one fails. remove() deletes the row
 * first, and deletes the copy only after the commit, and only when the copy lies in the folder.
 */
#include "CustomerFiles.h"

#include "customers/TableIds.h"
#include "db/Database.h"
#include "db/Transaction.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

CustomerFiles::CustomerFiles(const QSqlDatabase& db, const CustomerFileFolder& folder)
    : m_db(db)
    , m_folder(folder)
{}

std::optional<QList<CustomerFile>> CustomerFiles::list(int customerId)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("select file_id, file_desc, file_path from cust_files where cust_id=:id "
                             "order by file_id"));
    q.bindValue(QStringLiteral(":id"), customerId);
    if (!q.exec()) {
        fail(Database::describe(q.lastError()));
        return std::nullopt;
    }
    QList<CustomerFile> files;
    while (q.next())
        files.append({q.value(0).toInt(), QFileInfo(q.value(1).toString().trimmed()).fileName(),
                      q.value(2).toString().trimmed()});
    return files;
}

QList<CustomerFile> CustomerFiles::add(int customerId, const QStringList& sources)
{
    QList<CustomerFile> added;
    for (const QString& source : sources) {
        const std::optional<CustomerFile> file = addOne(customerId, source);
        if (!file)
            break;
        added.append(*file);
    }
    return added;
}

std::optional<CustomerFile> CustomerFiles::addOne(int customerId, const QString& source)
{
    Transaction transaction(m_db);
    if (!transaction.isActive()) {
        fail(transaction.error());
        return std::nullopt;
    }
    QSqlQuery q(m_db);
    QString error;
    // The id is taken before copying because the stored file name is built from it.
    const std::optional<int> fileId = TableIds::next(q, TableIds::Table::CustomerFiles, &error);
    if (!fileId) {
        fail(error);
        return std::nullopt;
    }
    const QString copy = m_folder.copyIn(source, *fileId, &error);
    if (copy.isEmpty()) {
        fail(error);
        return std::nullopt;
    }
    const QString name = QFileInfo(source).fileName();
    q.prepare(QStringLiteral("insert into cust_files(file_id, cust_id, file_desc, file_path) "
                             "values(:id, :cust, :desc, :path)"));
    q.bindValue(QStringLiteral(":id"), *fileId);
    q.bindValue(QStringLiteral(":cust"), customerId);
    q.bindValue(QStringLiteral(":desc"), name);
    q.bindValue(QStringLiteral(":path"), copy);
    if (!q.exec() || !transaction.commit()) {
        // A valid query error means exec() failed; otherwise the commit did.
        fail(q.lastError().isValid() ? Database::describe(q.lastError()) : transaction.error());
        m_folder.removeIfInside(copy);
        return std::nullopt;
    }
    return CustomerFile{*fileId, name, copy};
}

bool CustomerFiles::remove(int fileId)
{
    Transaction transaction(m_db);
    if (!transaction.isActive())
        return fail(transaction.error());
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("select file_path from cust_files where file_id=:id"));
    q.bindValue(QStringLiteral(":id"), fileId);
    if (!q.exec())
        return fail(Database::describe(q.lastError()));
    // A missing row gives an empty path. The delete still runs and the call still answers true.
    const QString path = q.next() ? q.value(0).toString().trimmed() : QString();
    q.prepare(QStringLiteral("delete from cust_files where file_id=:id"));
    q.bindValue(QStringLiteral(":id"), fileId);
    if (!q.exec())
        return fail(Database::describe(q.lastError()));
    if (!transaction.commit())
        return fail(transaction.error());
    // The copy is deleted only after the commit, so a failed row delete never loses the file.
    if (!path.isEmpty())
        m_folder.removeIfInside(path);
    return true;
}

bool CustomerFiles::fail(const QString& error)
{
    m_lastError = error;
    return false;
}
