#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The SMS monitor's upgrade, run when the monitor is created: four steps, each guarded
// by the absence of its marker row in sys_params and each done in one transaction
// together with its marker, so a step that fails changes nothing and runs again at the
// next start.
//   1. marker -2: SmsRecordTable rebuilt with a fresh smsIndex identity (every row kept,
//      numbered in their stored order), rows -2 … -6 (sending method "0").
//   2. marker -7: table ip_task, rows -7 … -9.
//   3. marker -11: rows -11 … -13.
//   4. marker -101: rows -101 and -102.
// Apart from the steps, every run makes sure SmsRecordTable has the indexes of its time,
// number and status, which the record query and the sender's queue rely on; files that
// lost them get them back at the next start.
class MonitorUpgrade
{
public:
    // Returns true when every step is done afterwards. doneSteps (optional) receives a
    // short description of each step that ran now. The web-service host is the
    // process's AppConfig::gatewayHost().
    static bool run(const QSqlDatabase& db, QString* error, QStringList* doneSteps = nullptr);
    // The same with an explicit host for the two web-service addresses.
    static bool run(const QSqlDatabase& db, const QString& host, QString* error,
                    QStringList* doneSteps = nullptr);

    // host (trailing "/" ignored) + path, e.g. ("http://h", "/smsservice/Service.asmx?WSDL").
    static QString defaultServiceAddress(const QString& host, const QString& path);
    static QString teleServicePath() { return QStringLiteral("/interface/Service.asmx?WSDL"); }
    static QString smsServicePath() { return QStringLiteral("/smsservice/Service.asmx?WSDL"); }
};
