#pragma once

#include <QSqlDatabase>
#include <QString>

// A program home for the customer window benchmarks: the database after first start and
// login, one group (benchGroup) holding every generated customer, three numbers each, and
// customer 1 with everything the editor's pages show (extended values, files, business
// records).
namespace CustomerBenchHome {

inline constexpr int benchGroup = 1;

// Builds the database below home and leaves it open under connectionName.
QSqlDatabase make(const QString& home, const QString& connectionName, int customers, QString* error);

// Resident memory of the process now, and its peak, in megabytes.
double residentMegabytes();
double peakMegabytes();

} // namespace CustomerBenchHome
