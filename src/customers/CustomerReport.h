#pragma once

#include <QSqlDatabase>
#include <QString>

// The printed "客户详细资料" of one customer: the basic data ("客户基本资料"), the
// extended values ("扩展信息"), the numbers ("客户电话列表") and the business records
// ("来往记录"), as one HTML document.
class CustomerReport
{
public:
    // Empty when the customer cannot be read; error says why.
    static QString html(const QSqlDatabase& db, int customerId, QString* error = nullptr);
};
