/*
 * Keeps cust_search, an FTS5 table with the trigram tokenizer, in step with the customers. Each
 * row has the customer's cust_id as its rowid and three texts: name with company, the phone
 * numbers from cust_phone, and home with company address, each joined by newlines. Each text also
 * has a copy with a blank around every character. ensure creates the position table, the indexes,
 * the virtual table and six triggers, then fills it in one transaction. After that the triggers
 * update rows as cust_info and cust_phone change. rebuild recreates the triggers and refills;
 * dropTriggers only removes them.
 */
#include "CustomerSearchIndex.h"

#include "Database.h"
#include "Schema.h"
#include "Transaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {

// Holds the integers 1 to spacedCharacters; spaced() reads character n for each n here, so text
// beyond that length is cut off.
const QString positionsTable = QStringLiteral("cust_search_positions");

// The texts of one customer, as SQL over the row alias (new, old or c).
QString nameText(const QString& row)
{
    // coalesce keeps a null column from making the whole text null. Name "张三" with no company
    // gives "张三" followed by a newline.
    return QStringLiteral("coalesce(%1.cust_name, '') || char(10) || coalesce(%1.company, '')").arg(row);
}

QString addrText(const QString& row)
{
    return QStringLiteral("coalesce(%1.addr, '') || char(10) || coalesce(%1.company_addr, '')").arg(row);
}

QString telText(const QString& customerId)
{
    // A customer with no phone rows gets an empty text, not null.
    return QStringLiteral(
                   "coalesce((select group_concat(Tel, char(10)) from cust_phone where cust_id = %1), '')")
            .arg(customerId);
}

// The text with a blank before and after each character. Triggers cannot hold a
// recursive query, so the characters are counted through a table of positions.
QString spaced(const QString& text)
{
    // Each character then sits in a three-character run of its own, which the trigram tokenizer
    // can index. "ab" becomes " a b "; an empty text becomes two blanks.
    return QStringLiteral("' ' || coalesce((select group_concat(substr(%1, n, 1), ' ') from %2 where n <= "
                          "length(%1)), '') || ' '")
            .arg(text, positionsTable);
}

// The order here must match rowValues and the seven values fill binds.
const QString indexColumns = QStringLiteral("rowid, name, tel, addr, name_chars, tel_chars, addr_chars");

// The values of a customer's index row, for the columns in indexColumns.
QString rowValues(const QString& row)
{
    // Each text is wrapped in brackets so spaced() can substitute it as one expression inside
    // substr and length.
    const QString name = QLatin1Char('(') + nameText(row) + QLatin1Char(')');
    const QString tel = QLatin1Char('(') + telText(row + QStringLiteral(".cust_id")) + QLatin1Char(')');
    const QString addr = QLatin1Char('(') + addrText(row) + QLatin1Char(')');
    return QStringList{
            row + QStringLiteral(".cust_id"), name, tel, addr, spaced(name), spaced(tel), spaced(addr)}
            .join(QStringLiteral(", "));
}

QString insertRow(const QString& row)
{
    return QStringLiteral("insert into cust_search(%1) values(%2)").arg(indexColumns, rowValues(row));
}

QString refreshNumbers(const QString& customerId)
{
    // Only the two number columns of the index row with this rowid change. A customer without an
    // index row is left as it is.
    const QString tel = telText(customerId);
    return QStringLiteral("update cust_search set tel = %1, tel_chars = %2 where rowid = %3")
            .arg(tel, spaced(QLatin1Char('(') + tel + QLatin1Char(')')), customerId);
}

QStringList triggerDefinitions()
{
    // The cust_info update trigger fires only for the five listed columns. It deletes the row
    // under the old id and inserts one under the new id, so a changed cust_id moves the row. A
    // phone update refreshes both the old and the new customer, so a number moved between
    // customers leaves both rows correct.
    return {
            QStringLiteral("create trigger cust_search_info_insert after insert on cust_info begin %1; end")
                    .arg(insertRow(QStringLiteral("new"))),
            QStringLiteral(
                    "create trigger cust_search_info_update after update of cust_id, cust_name, company, "
                    "addr, company_addr on cust_info begin delete from cust_search where rowid = "
                    "old.cust_id; %1; end")
                    .arg(insertRow(QStringLiteral("new"))),
            QStringLiteral(
                    "create trigger cust_search_info_delete after delete on cust_info begin delete from "
                    "cust_search where rowid = old.cust_id; end"),
            QStringLiteral("create trigger cust_search_phone_insert after insert on cust_phone begin %1; end")
                    .arg(refreshNumbers(QStringLiteral("new.cust_id"))),
            QStringLiteral(
                    "create trigger cust_search_phone_update after update of Tel, cust_id on cust_phone "
                    "begin %1; %2; end")
                    .arg(refreshNumbers(QStringLiteral("old.cust_id")),
                         refreshNumbers(QStringLiteral("new.cust_id"))),
            QStringLiteral("create trigger cust_search_phone_delete after delete on cust_phone begin %1; end")
                    .arg(refreshNumbers(QStringLiteral("old.cust_id"))),
    };
}

// Must name every trigger triggerDefinitions creates: dropTriggersWith drops these names, and
// triggersPresent compares its count with this array's size, six.
const char* const triggerNames[] = {"cust_search_info_insert",  "cust_search_info_update",
                                    "cust_search_info_delete",  "cust_search_phone_insert",
                                    "cust_search_phone_update", "cust_search_phone_delete"};

// The tables whose rows follow a customer; their indexes make the search and the
// delete of many customers fast.
const char* const customerTables[] = {"cust_info", "cust_phone",    "cust_ext_info", "cust_files",
                                      "busi_info", "busi_ext_info", "busi_Files",    "vis_cust",
                                      "call_info", "orders",        "quick_list",    "spec_phone"};

bool exec(QSqlQuery& q, const QString& sql, QString* error)
{
    if (q.exec(sql))
        return true;
    if (error)
        *error = Database::describe(q.lastError());
    return false;
}

// The underscores are escaped because "_" matches any character in LIKE. The result is true only
// for exactly six matching triggers, so a missing or an extra one sends ensure to the full setup.
bool triggersPresent(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("select count(*) from sqlite_master where type = 'trigger' and name like "
                                 "'cust\\_search\\_%' escape '\\'"))
           && q.next() && q.value(0).toInt() == int(std::size(triggerNames));
}

bool createTriggers(QSqlQuery& q, QString* error)
{
    for (const QString& sql : triggerDefinitions()) {
        if (!exec(q, sql, error))
            return false;
    }
    return true;
}

bool dropTriggersWith(QSqlQuery& q, QString* error)
{
    // "if exists" lets this run when some or all triggers are absent.
    for (const char* name : triggerNames) {
        if (!exec(q, QStringLiteral("drop trigger if exists ") + QLatin1String(name), error))
            return false;
    }
    return true;
}

// What spaced() makes of a text, computed here: filling the index of many customers
// spends most of its time on the blanks when SQL has to count out every character.
QString spacedText(const QString& text)
{
    // toUcs4 counts a character outside the basic plane as one, as SQLite's length and substr do.
    // Text is cut at spacedCharacters like spaced(). "abc" gives " a b c ", and an empty text
    // gives two blanks, the same as the SQL form.
    const QList<uint> characters = text.toUcs4();
    const qsizetype count = std::min<qsizetype>(characters.size(), CustomerSearchIndex::spacedCharacters);
    QString result;
    result.reserve(text.size() * 2 + 2);
    result.append(QLatin1Char(' '));
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0)
            result.append(QLatin1Char(' '));
        const char32_t c = characters.at(i);
        result.append(QString::fromUcs4(&c, 1));
    }
    result.append(QLatin1Char(' '));
    return result;
}

bool fill(const QSqlDatabase& db, QSqlQuery& q, QString* error)
{
    // Customers are read through a second, forward-only query because q is reused for the prepared
    // insert.
    if (!exec(q, QStringLiteral("delete from cust_search"), error))
        return false;
    QSqlQuery rows(db);
    rows.setForwardOnly(true);
    const QString texts = QStringLiteral("select c.cust_id, %1, %2, %3 from cust_info c")
                                  .arg(nameText(QStringLiteral("c")), telText(QStringLiteral("c.cust_id")),
                                       addrText(QStringLiteral("c")));
    if (!exec(rows, texts, error))
        return false;
    if (!q.prepare(QStringLiteral("insert into cust_search(%1) values(?, ?, ?, ?, ?, ?, ?)")
                           .arg(indexColumns))) {
        if (error)
            *error = Database::describe(q.lastError());
        return false;
    }
    while (rows.next()) {
        const QString name = rows.value(1).toString(), tel = rows.value(2).toString(),
                      addr = rows.value(3).toString();
        // The bind order follows indexColumns: cust_id becomes the rowid.
        q.addBindValue(rows.value(0));
        q.addBindValue(name);
        q.addBindValue(tel);
        q.addBindValue(addr);
        q.addBindValue(spacedText(name));
        q.addBindValue(spacedText(tel));
        q.addBindValue(spacedText(addr));
        if (!q.exec()) {
            if (error)
                *error = Database::describe(q.lastError());
            return false;
        }
    }
    return true;
}

} // namespace

bool CustomerSearchIndex::exists(const QSqlDatabase& db)
{
    return Schema::tableExists(db, tableName());
}

bool CustomerSearchIndex::ensure(const QSqlDatabase& db, QString* error)
{
    // Nothing is done when the table and all six triggers are already there.
    if (exists(db) && triggersPresent(db))
        return true;
    Transaction transaction(db);
    if (!transaction.isActive()) {
        if (error)
            *error = transaction.error();
        return false;
    }
    QSqlQuery q(db);
    // An error from createIndexes ends ensure before the commit.
    for (const char* table : customerTables) {
        // An older file may still lack a table (vis_cust); its upgrade creates it with them.
        if (Schema::tableExists(db, QLatin1String(table))
            && !Schema::createIndexes(db, QLatin1String(table), error))
            return false;
    }
    // "insert or ignore" keeps numbers already in the position table when this runs again. A
    // recursive query is allowed here, unlike inside a trigger. "if not exists" keeps an existing
    // search table, and fill then clears and refills it.
    const bool ok =
            exec(q,
                 QStringLiteral("create table if not exists %1(n integer primary key)").arg(positionsTable),
                 error)
            && exec(q,
                    QStringLiteral(
                            "insert or ignore into %1(n) with recursive p(n) as (select 1 union all select n "
                            "+ 1 from p where n < %2) select n from p")
                            .arg(positionsTable)
                            .arg(spacedCharacters),
                    error)
            && exec(q,
                    QStringLiteral(
                            "create virtual table if not exists cust_search using fts5(name, tel, addr, "
                            "name_chars, tel_chars, addr_chars, tokenize = 'trigram')"),
                    error)
            && dropTriggersWith(q, error) && createTriggers(q, error) && fill(db, q, error);
    if (!ok)
        return false;
    if (!transaction.commit()) {
        if (error)
            *error = transaction.error();
        return false;
    }
    return true;
}

bool CustomerSearchIndex::rebuild(const QSqlDatabase& db, QString* error)
{
    // Without the table, the full setup in ensure runs instead. Otherwise the table and the
    // positions are kept; only the triggers are recreated and the rows refilled.
    if (!exists(db))
        return ensure(db, error);
    Transaction transaction(db);
    if (!transaction.isActive()) {
        if (error)
            *error = transaction.error();
        return false;
    }
    QSqlQuery q(db);
    if (!dropTriggersWith(q, error) || !createTriggers(q, error) || !fill(db, q, error))
        return false;
    if (!transaction.commit()) {
        if (error)
            *error = transaction.error();
        return false;
    }
    return true;
}

bool CustomerSearchIndex::dropTriggers(const QSqlDatabase& db, QString* error)
{
    // Runs outside any transaction and stops at the first trigger that fails to drop, leaving the
    // ones after it in place.
    QSqlQuery q(db);
    return dropTriggersWith(q, error);
}
