#pragma once

#include "TestHome.h"
#include "util/IniFile.h"

#include <QSqlDatabase>
#include <QString>

// A program home with conf.ini and a database holding the Users table. The
// administrator (id 0, "admin") is there with an empty passwd, as delivered.
class AuthFixture
{
public:
    AuthFixture();
    ~AuthFixture();

    QSqlDatabase db() const;
    IniFile& conf() { return m_conf; }
    const TestHome& home() const { return m_home; }

    // Adds an account whose password is stored hashed (empty stays empty).
    void addUser(int userId, const QString& name, const QString& password);
    void exec(const QString& sql) const;
    // The stored passwd of an account (empty also when there is no such row).
    QString passwd(int userId) const;
    QString userName(int userId) const;
    int userCount() const;
    // Makes every write to Users fail from now on.
    void refuseWrites() const;

private:
    TestHome m_home;
    QString m_connectionName;
    IniFile m_conf;
};
