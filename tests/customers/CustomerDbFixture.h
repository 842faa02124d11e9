#pragma once

#include "TestHome.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// A program home whose database is in the delivered state, with helpers that put
// customers and their dependent rows in place and read single values back.
class CustomerDbFixture
{
public:
    CustomerDbFixture();
    ~CustomerDbFixture();

    QSqlDatabase db() const;
    const TestHome& home() const { return m_home; }
    QString filesFolder() const;

    void exec(const QString& sql, const QVariantList& values = {}) const;
    // The first column of the first row; an invalid QVariant when there is none.
    QVariant scalar(const QString& sql, const QVariantList& values = {}) const;
    int count(const QString& sql, const QVariantList& values = {}) const;

    void addCustomer(int customerId, const QString& name, int groupId = -999) const;
    // A customer field definition (kind 0) with the value type and row height.
    void addCustomerField(int extId, const QString& name, int valueType = 0, int rowHeight = 20) const;

private:
    TestHome m_home;
    QString m_connectionName;
};
