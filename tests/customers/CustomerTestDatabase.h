#pragma once

#include "TestHome.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>

// A program home whose database is in the state after the first start and login
// (delivered, both upgrades run), with small helpers to fill and read it.
class CustomerTestDatabase
{
public:
    CustomerTestDatabase();
    ~CustomerTestDatabase();

    QSqlDatabase db() const;
    const TestHome& home() const { return m_home; }
    QString filesFolder() const;
    // Another connection to the same file, as a second window or process has.
    QSqlDatabase openSecondConnection();

    // Runs a statement with positional values; fails the test program when it fails.
    void exec(const QString& sql, const QVariantList& values = {}) const;
    QVariant scalar(const QString& sql, const QVariantList& values = {}) const;
    int count(const QString& sql, const QVariantList& values = {}) const
    {
        return scalar(sql, values).toInt();
    }

    void addCustomer(int id, const QString& name, int groupId = -999) const;
    void addGroup(int id, const QString& name, int parentId) const;

private:
    TestHome m_home;
    QString m_connectionName;
    QStringList m_otherConnections;
};
