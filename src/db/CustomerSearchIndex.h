#pragma once

#include <QSqlDatabase>
#include <QString>

// The full-text index the customer search answers from: one row per customer (rowid =
// cust_id) in the FTS5 table cust_search with the trigram tokenizer, kept current by
// triggers on cust_info and cust_phone, whoever writes them.
//
// Columns: name (cust_name and company), tel (every number of the customer), addr (addr
// and company_addr), each as the text itself, which answers terms of three or more
// characters; and name_chars, tel_chars, addr_chars, the same texts with a blank before
// and after every character, whose trigrams (" x " and "x y") answer terms of one and two
// characters. The fields of a column are joined by a line feed. The index only narrows the
// search: the candidates are always checked against the stored columns with like.
class CustomerSearchIndex
{
public:
    static QString tableName() { return QStringLiteral("cust_search"); }
    // Characters of a column beyond this count are not in the *_chars columns.
    static constexpr int spacedCharacters = 20000;

    // Creates the index, its triggers and the indexes of the customer tables when
    // missing and fills the index from the stored customers, in one transaction.
    // Idempotent; cheap when everything is there.
    static bool ensure(const QSqlDatabase& db, QString* error);
    static bool exists(const QSqlDatabase& db);
    // Fills the index afresh from cust_info and cust_phone (after bulk loads that ran
    // without its triggers).
    static bool rebuild(const QSqlDatabase& db, QString* error);
    // Drops the triggers, so bulk loads run fast; rebuild() and ensure() restore them.
    static bool dropTriggers(const QSqlDatabase& db, QString* error);
};
