/*
 * Wraps one transaction on a connection and ties it to DatabaseDamage. The constructor refuses to
 * begin on a file already marked damaged and records how many damage reports this thread has seen.
 * commit and the destructor compare that count with the current one. Unless commit succeeds, the
 * destructor rolls back.
 */
#include "Transaction.h"

#include "Database.h"
#include "DatabaseDamage.h"

#include <QSqlError>

Transaction::Transaction(const QSqlDatabase& db)
    : m_db(db)
{
    if (DatabaseDamage::isDamaged(m_db)) {
        m_error = DatabaseDamage::message();
        return;
    }
    // Taken before the transaction begins, so any report made while it runs changes the count.
    m_reportsAtStart = DatabaseDamage::reportsOnThisThread();
    m_active = m_db.transaction();
    if (!m_active) {
        const QSqlError error = m_db.lastError();
        // A begin failure that DatabaseDamage recognises as damage shows its message instead of
        // the raw error.
        m_error = DatabaseDamage::noteError(m_db, error) ? DatabaseDamage::message()
                                                         : Database::describe(m_db, error);
    }
}

Transaction::~Transaction()
{
    if (m_active) {
        // Runs before the rollback, so damage reported during an abandoned transaction still marks
        // the file.
        damageReported();
        m_db.rollback();
    }
}

bool Transaction::damageReported()
{
    if (DatabaseDamage::reportsOnThisThread() != m_reportsAtStart)
        DatabaseDamage::markDamaged(m_db.databaseName());
    return DatabaseDamage::isDamaged(m_db);
}

bool Transaction::commit()
{
    if (!m_active)
        return false;
    if (damageReported()) {
        m_error = DatabaseDamage::message();
        return false;
    }
    if (!m_db.commit()) {
        const QSqlError error = m_db.lastError();
        m_error = DatabaseDamage::noteError(m_db, error) ? DatabaseDamage::message()
                                                         : Database::describe(m_db, error);
        return false;
    }
    // Cleared only on success, so after a failed commit the destructor still rolls back.
    m_active = false;
    return true;
}
