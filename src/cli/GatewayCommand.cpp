#include "CliCommand.h"
#include "core/ProgramHome.h"
#include "db/ProgramDatabase.h"
#include "net/BalanceQuery.h"
#include "net/GatewayPasswordChange.h"
#include "net/GatewayProxies.h"
#include "net/GatewaySettings.h"
#include "net/GatewaySettingsForm.h"
#include "net/SmsService.h"
#include "net/SoapError.h"

#include <QSqlDatabase>
#include <optional>

namespace {

// The gateway account functions of the program, run against the settings stored in
// the program home's database.
class GatewayCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("gateway"); }
    QString synopsis() const override
    {
        return QStringLiteral(
                "gateway balance 1|2 | receive | password 1|2 OLD NEW | account 1|2 USER PASSWORD [ADDRESS]");
    }
    QString summary() const override { return QStringLiteral("query or change a gateway account"); }

    int run(const QStringList& args, QTextStream& out, QTextStream& err) override
    {
        const QString action = args.value(0);
        const bool balance = action == QLatin1String("balance") && args.size() == 2;
        const bool receive = action == QLatin1String("receive") && args.size() == 1;
        const bool password = action == QLatin1String("password") && args.size() == 4;
        const bool account = action == QLatin1String("account") && (args.size() == 4 || args.size() == 5);
        const int gateway = receive ? 1 : args.value(1).toInt();
        if ((!balance && !receive && !password && !account) || (gateway != 1 && gateway != 2)) {
            err << "usage: velmora-cli gateway balance 1|2\n"
                   "       velmora-cli gateway receive\n"
                   "       velmora-cli gateway password 1|2 OLD NEW\n"
                   "       velmora-cli gateway account 1|2 USER PASSWORD [ADDRESS]\n";
            return 2;
        }

        const QString home = ProgramHome::path();
        if (home.isEmpty()) {
            err << "velmora-cli gateway: no usable program home (check VELMORA_HOME)\n";
            return 1;
        }
        const QString connection = QStringLiteral("velmora-cli-gateway");
        int rc = 1;
        {
            QString error;
            QSqlDatabase db = ProgramDatabase::open(home, connection, &error);
            std::optional<GatewaySettings> settings;
            if (db.isOpen())
                settings = password || account ? GatewaySettings::ensureAndRead(db, &error)
                                               : GatewaySettings::read(db);
            if (!settings) {
                err << "velmora-cli gateway: " << error << '\n';
            } else {
                GatewaySettings::setCurrent(*settings);
                try {
                    if (balance)
                        rc = showBalance(gateway, *settings, out, err);
                    else if (receive)
                        rc = showReceived(*settings, out, err);
                    else if (account)
                        rc = setAccount(db, gateway, args.mid(2), out, err);
                    else
                        rc = changePassword(db, gateway, args.value(2), args.value(3), *settings, out, err);
                } catch (const SoapError& e) {
                    err << "velmora-cli gateway: " << e.message() << '\n';
                    rc = 1;
                }
            }
        }
        QSqlDatabase::removeDatabase(connection);
        return rc;
    }

private:
    static QString gatewayName(int gateway)
    {
        return gateway == 2 ? QStringLiteral("短信网关二") : QStringLiteral("短信网关");
    }

    static bool accountMissing(int gateway, const GatewaySettings& settings, bool needAddress,
                               QTextStream& err)
    {
        const GatewaySettings::Account& a = settings.account(gateway);
        if (a.userName.trimmed().isEmpty() || a.passwordDigest.trimmed().isEmpty()
            || (needAddress && a.address.trimmed().isEmpty())) {
            err << "velmora-cli gateway: " << gatewayName(gateway)
                << "的帐号、密码或服务器地址未设置，请先在网关设置中填写。\n";
            return true;
        }
        return false;
    }

    static int showBalance(int gateway, const GatewaySettings& settings, QTextStream& out, QTextStream& err)
    {
        if (accountMissing(gateway, settings, false, err))
            return 1;
        out << BalanceQuery::run(gateway, settings) << '\n';
        return 0;
    }

    static int showReceived(const GatewaySettings& settings, QTextStream& out, QTextStream& err)
    {
        if (accountMissing(1, settings, true, err))
            return 1;
        const auto service = SmsService::create(true, settings.gateway1.address.trimmed());
        const ArrayOfStRecvSms messages =
                service->GetRecvSMS(settings.gateway1.userName, settings.gateway1.passwordDigest);
        // One line per message: a tab or line break inside the text would split it.
        const auto oneLine = [](QString text) {
            for (QChar& c : text)
                if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
                    c = QLatin1Char(' ');
            return text;
        };
        for (const stRecvSms& m : messages)
            out << oneLine(m.fromtel) << '\t' << oneLine(m.recvtime) << '\t' << oneLine(m.smsmsg) << '\n';
        if (messages.isEmpty())
            err << "没有收到新短信\n";
        return 0;
    }

    // What the settings window saves, with its checks; the address stays when not given.
    static int setAccount(const QSqlDatabase& db, int gateway, const QStringList& values, QTextStream& out,
                          QTextStream& err)
    {
        const GatewaySettingsForm form(gateway);
        GatewaySettingsForm::Rows rows = form.load(GatewaySettings::current());
        rows.userName = values.value(0);
        rows.password = values.value(1);
        if (values.size() > 2)
            rows.address = values.value(2);
        const GatewaySettingsForm::Outcome outcome = form.save(db, rows);
        (outcome.saved ? out : err) << outcome.message << '\n';
        return outcome.saved ? 0 : 1;
    }

    static int changePassword(const QSqlDatabase& db, int gateway, const QString& oldPassword,
                              const QString& newPassword, const GatewaySettings& settings, QTextStream& out,
                              QTextStream& err)
    {
        // The program-wide interface the window would use exists only for a complete account.
        if (accountMissing(gateway, settings, true, err))
            return 1;
        GatewayProxies::renew(settings);
        const GatewayPasswordChange change(gateway);
        const GatewayPasswordChange::Problem problem = change.check(newPassword, newPassword);
        if (problem != GatewayPasswordChange::Problem::None) {
            err << GatewayPasswordChange::messageFor(problem).text << '\n';
            return problem == GatewayPasswordChange::Problem::EmptyNewPassword ? 2 : 1;
        }
        const int code = change.call(oldPassword, newPassword);
        const std::optional<GatewayPasswordChange::Message> message = change.apply(db, code, newPassword);
        if (!message) {
            err << gatewayName(gateway) << "返回结果代码 " << code << "，密码未修改\n";
            return 1;
        }
        const bool success = message->icon == GatewayPasswordChange::Icon::Information;
        (success ? out : err) << message->text << '\n';
        return success ? 0 : 1;
    }
};

} // namespace

VELMORA_CLI_COMMAND(GatewayCommand)
