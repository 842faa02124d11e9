/*
 * Deletes customers or business records together with the rows that depend on them, binding each
 * id list as one JSON array that json_each expands inside the statement. Each method is a chain of
 * run() calls joined by &&, so the first failing statement stops the chain and leaves its error in
 * m_error. File paths and business-record ids are read through run()'s collected list before their
 * rows are deleted.
 */
#include "DeleteCascade.h"

#include "CustomerIds.h"

#include <QSqlQuery>

DeleteCascade::DeleteCascade(const QSqlDatabase& db)
    : m_db(db)
{}

bool DeleteCascade::customers(const QList<int>& customerIds, QStringList* files)
{
    // Example: ids 3 and 7 are bound as "[3,7]".
    const QString ids = jsonArray(customerIds);
    QStringList records;
    // Each statement takes the ids as one bound JSON array. The customer rows go first: their search index
    // rows go with them, so deleting their numbers afterwards has no index row to rewrite.
    const bool ok =
            run("select file_path from cust_files where cust_id in (select value from json_each(?))", {ids},
                files)
            && run("select busi_id from busi_info where cust_id in (select value from json_each(?))", {ids},
                   &records)
            && run("delete from cust_info where cust_id in (select value from json_each(?))", {ids})
            && run("delete from cust_ext_info where cust_id in (select value from json_each(?))", {ids})
            && run("delete from cust_phone where cust_id in (select value from json_each(?))", {ids})
            && run("delete from vis_cust where cust_ID in (select value from json_each(?))", {ids})
            && run("delete from cust_files where cust_id in (select value from json_each(?))", {ids})
            && run("update call_info set cust_id = ? where cust_id in (select value from json_each(?))",
                   {CustomerIds::deletedCustomer, ids});
    if (!ok)
        return false;
    QList<int> busiIds;
    for (const QString& record : std::as_const(records))
        busiIds.append(record.toInt());
    // The business records found above are deleted with their values and files, then orders are
    // pointed to deletedCustomer.
    return businessRecords(busiIds, files)
           && run("update orders set cust_id = ? where cust_id in (select value from json_each(?))",
                  {CustomerIds::deletedCustomer, ids});
}

bool DeleteCascade::businessRecords(const QList<int>& busiIds, QStringList* files)
{
    // Nothing to delete: succeeds without running a statement.
    if (busiIds.isEmpty())
        return true;
    const QString ids = jsonArray(busiIds);
    // File paths are read from busi_Files before its rows are deleted; in the reverse order no
    // paths would be found.
    return run("delete from busi_ext_info where busi_id in (select value from json_each(?))", {ids})
           && run("select file_path from busi_Files where busi_id in (select value from json_each(?))", {ids},
                  files)
           && run("delete from busi_Files where busi_id in (select value from json_each(?))", {ids})
           && run("delete from busi_info where busi_id in (select value from json_each(?))", {ids});
}

// Example: {1, 20} gives "[1,20]"; an empty list gives "[]".
QString DeleteCascade::jsonArray(const QList<int>& ids)
{
    QStringList parts;
    for (const int id : ids)
        parts.append(QString::number(id));
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

bool DeleteCascade::run(const char* sql, const QVariantList& values, QStringList* collected)
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QString::fromUtf8(sql));
    for (const QVariant& value : values)
        q.addBindValue(value);
    if (!q.exec()) {
        m_error = q.lastError();
        return false;
    }
    // Rows are read only when a list is given, and only their first column.
    while (collected && q.next())
        collected->append(q.value(0).toString());
    return true;
}
