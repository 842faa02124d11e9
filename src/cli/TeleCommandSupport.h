#pragma once

#include "core/ProgramHome.h"
#include "db/ProgramDatabase.h"
#include "net/GatewayProxies.h"
#include "net/GatewaySettings.h"
#include "net/SoapError.h"
#include "net/TeleMessage.h"

#include <QSqlDatabase>
#include <QTextStream>
#include <functional>

// What the tele-service commands share: the program home's database and settings,
// the program-wide interface made from them as the SMS monitor's start makes it, and
// the way their outcome is printed.
namespace TeleCommandSupport {

// Runs body with the database open and the settings in force; a SoapError ends it
// with its message. Returns body's exit code, 1 when it could not run.
inline int run(const QString& command, QTextStream& err, const std::function<int(const QSqlDatabase&)>& body)
{
    const QString home = ProgramHome::path();
    if (home.isEmpty()) {
        err << "velmora-cli " << command << ": no usable program home (check VELMORA_HOME)\n";
        return 1;
    }
    const QString connection = QStringLiteral("velmora-cli-") + command;
    int rc = 1;
    {
        QString error;
        QSqlDatabase db = ProgramDatabase::open(home, connection, &error);
        std::optional<GatewaySettings> settings;
        if (db.isOpen())
            settings = GatewaySettings::ensureAndRead(db, &error);
        if (!settings) {
            err << "velmora-cli " << command << ": " << error << '\n';
        } else {
            GatewaySettings::setCurrent(*settings);
            GatewayProxies::renew(*settings);
            try {
                rc = body(db);
            } catch (const SoapError& e) {
                err << "velmora-cli " << command << ": " << e.message() << '\n';
                rc = 1;
            }
            GatewayProxies::setTeleService(nullptr);
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return rc;
}

// The texts keep their line breaks as the windows show them; one line each here.
inline QString oneLine(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (QChar& c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return text.simplified();
}

// An information goes to out after the task id, when there is one, and succeeds;
// anything else goes to err and fails.
inline int report(const TeleMessage& message, const QString& taskId, QTextStream& out, QTextStream& err)
{
    if (message.icon != TeleMessage::Icon::Information) {
        err << oneLine(message.text) << '\n';
        return 1;
    }
    if (!taskId.isEmpty())
        out << taskId << '\t';
    out << oneLine(message.text) << '\n';
    return 0;
}

} // namespace TeleCommandSupport
