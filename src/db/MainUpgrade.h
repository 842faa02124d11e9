#pragma once

#include <QSqlDatabase>
#include <QString>

// The one-time upgrade the main window runs after the login: the memo columns, the
// table vis_cust and the 33 rows of the customer field catalogue (sys_params type -1).
// It runs only when no row of type -1 exists; the rows are its marker and are written
// last, in the same transaction as the changes, so an upgrade that fails leaves the
// file unchanged and is tried again at the next start.
class MainUpgrade
{
public:
    // Also brings every file up to the customer search index and the indexes of the
    // customer tables (CustomerSearchIndex::ensure), whether or not the one-time part is
    // due, so that files upgraded by an older version get them too.
    // Returns true when the file is up to date afterwards (also when nothing was due);
    // *ran says whether the upgrade was due and done. On failure error holds the
    // database's message.
    static bool run(const QSqlDatabase& db, QString* error, bool* ran = nullptr);

    // A step of its own, apart from the one-time upgrade: the table login_tokens
    // (user_id, token_hash) that keeps the hash of each user's remembered-login token.
    // Run by run() and by the login before it reads or writes a token, so that a file
    // upgraded by an older version gets it too. Idempotent.
    static bool ensureLoginTokens(const QSqlDatabase& db, QString* error);
};
