/*
 * Registers the gateway sub-command with the actions balance, receive, password and account. run
 * first replaces --password-stdin with lines read from standard input. It then checks the argument
 * count and gateway number, opens the program database under its own connection, and reads the
 * gateway settings. For every action but balance, those settings are created first. It makes them
 * current and dispatches, and any SoapError an action throws becomes exit 1 in run. Receive wraps
 * the SOAP gateway in ReportingGateway and collects the stored rows in ReceivedRows, so it can
 * print them and report a failure.
 */
#include "CliCommand.h"
#include "core/ProgramHome.h"
#include "db/ProgramDatabase.h"
#include "engine/EngineSink.h"
#include "engine/EngineState.h"
#include "engine/IncomingSms.h"
#include "engine/IncomingSpool.h"
#include "engine/SmsRecordStore.h"
#include "engine/SoapSmsGateway.h"
#include "net/BalanceQuery.h"
#include "net/GatewayPasswordChange.h"
#include "net/GatewayProxies.h"
#include "net/GatewaySettings.h"
#include "net/GatewaySettingsForm.h"
#include "net/SmsService.h"
#include "net/SoapError.h"

#include <QFile>
#include <QSqlDatabase>
#include <optional>

namespace {

const QString passwordStdin = QStringLiteral("--password-stdin");

// What a receive stored, for printing; events go to standard error.
class ReceivedRows : public EngineSink
{
public:
    // Keeps a reference to err, so the stream must outlive the sink.
    explicit ReceivedRows(QTextStream& err)
        : m_err(err)
    {}
    // Only incoming rows and device or network events are used; outgoing calls return 0 or do
    // nothing.
    int addOutgoing(SmsListRow) override { return 0; }
    void setOutgoingStatus(int, const QString&) override {}
    void addIncoming(const SmsListRow& row) override { rows.append(row); }
    void countersChanged() override {}
    void deviceEvent(int, const QString& text) override { m_err << text << '\n'; }
    void networkEvent(const QString& text, int) override { m_err << text << '\n'; }
    void pauseSending() override {}
    void notify(const QString&) override {}

    QList<SmsListRow> rows;

private:
    QTextStream& m_err;
};

// The gateway, remembering why its receive failed: the engine takes a failed call
// for an empty one, the command says what went wrong.
class ReportingGateway : public SmsGateway
{
public:
    explicit ReportingGateway(SmsGateway& inner)
        : m_inner(inner)
    {}
    int balance() override { return m_inner.balance(); }
    int send(const QString& startTime, const QString& content, const QString& number) override
    {
        return m_inner.send(startTime, content, number);
    }
    // The failure text is recorded and the exception rethrown, so the caller's own handling still
    // runs.
    ArrayOfStRecvSms receive() override
    {
        try {
            return m_inner.receive();
        } catch (const SoapError& e) {
            failure = e.message();
            throw;
        }
    }

    std::optional<QString> failure;

private:
    SmsGateway& m_inner;
};

// The first count lines of standard input, without their line ends; fewer when it
// ends sooner.
QStringList readStdinLines(int count)
{
    // An unopened QFile bound to stdin; if opening fails no lines are returned and the caller
    // reports the missing input.
    QFile in;
    QStringList lines;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return lines;
    while (lines.size() < count) {
        QByteArray line = in.readLine();
        // An empty read means end of input; a blank line still holds its line end, so it comes out
        // as an empty string.
        if (line.isEmpty())
            break;
        // Both \n and \r are stripped, so CRLF input gives the same password as LF input.
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        lines.append(QString::fromUtf8(line));
    }
    return lines;
}

// The gateway account functions of the program, run against the settings stored in
// the program home's database.
class GatewayCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("gateway"); }
    QString synopsis() const override
    {
        return QStringLiteral("gateway balance 1|2 | receive | password 1|2 (OLD NEW | --password-stdin) | "
                              "account 1|2 USER (PASSWORD | --password-stdin) [ADDRESS]");
    }
    QString summary() const override
    {
        return QStringLiteral(
                "query or change a gateway account, or store the SMS the gateway received; "
                "--password-stdin reads the password (password: old and new, one a line) from standard "
                "input, since a password on the command line is visible to other users in the process list");
    }

    int run(const QStringList& arguments, QTextStream& out, QTextStream& err) override
    {
        QStringList args = arguments;
        const QString action = args.value(0);
        // The flag may stand anywhere; removing it first lets the checks below see the arguments
        // as if the password had been typed.
        if (args.removeAll(passwordStdin) > 0) {
            // Before insertion, account needs at least action, gateway and user (3 items), and
            // password exactly action and gateway (2).
            const bool forAccount = action == QLatin1String("account") && args.size() >= 3;
            const bool forPassword = action == QLatin1String("password") && args.size() == 2;
            if (!forAccount && !forPassword) {
                err << "usage: " << passwordStdin << " goes with gateway account or gateway password\n";
                return 2;
            }
            const QStringList lines = readStdinLines(forAccount ? 1 : 2);
            if (lines.size() < (forAccount ? 1 : 2)) {
                err << "velmora-cli gateway: standard input holds no "
                    << (forAccount ? "password line" : "old and new password lines") << '\n';
                return 2;
            }
            // The account password goes to index 3, right after the user, so an ADDRESS already
            // given moves to index 4; e.g. "account 2 bob addr" becomes "account 2 bob PASS addr".
            if (forAccount)
                args.insert(3, lines.first());
            else
                args += lines;
        }
        const bool balance = action == QLatin1String("balance") && args.size() == 2;
        const bool receive = action == QLatin1String("receive") && args.size() == 1;
        const bool password = action == QLatin1String("password") && args.size() == 4;
        const bool account = action == QLatin1String("account") && (args.size() == 4 || args.size() == 5);
        // receive always uses gateway 1; for the others a non-numeric value gives 0 from toInt and
        // fails the 1-or-2 check.
        const int gateway = receive ? 1 : args.value(1).toInt();
        if ((!balance && !receive && !password && !account) || (gateway != 1 && gateway != 2)) {
            err << "usage: velmora-cli gateway balance 1|2\n"
                   "       velmora-cli gateway receive\n"
                   "       velmora-cli gateway password 1|2 (OLD NEW | --password-stdin)\n"
                   "       velmora-cli gateway account 1|2 USER (PASSWORD | --password-stdin) [ADDRESS]\n";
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
            // balance only reads the settings while the other actions use ensureAndRead; if the
            // database did not open, settings stays empty and error holds open's message.
            if (db.isOpen())
                settings = password || account || receive ? GatewaySettings::ensureAndRead(db, &error)
                                                          : GatewaySettings::read(db);
            if (!settings) {
                err << "velmora-cli gateway: " << error << '\n';
            } else {
                // Made current before dispatch because setAccount loads its rows from
                // GatewaySettings::current, not from the passed settings.
                GatewaySettings::setCurrent(*settings);
                try {
                    if (balance)
                        rc = showBalance(gateway, *settings, out, err);
                    else if (receive)
                        rc = storeReceived(db, home, *settings, out, err);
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
        // Removed after the block so that no QSqlDatabase handle to the connection is still alive.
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
        // Username and password digest are always required, the address only with needAddress;
        // whitespace-only values count as empty.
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
        // A balance query does not require the server address.
        if (accountMissing(gateway, settings, false, err))
            return 1;
        out << BalanceQuery::run(gateway, settings) << '\n';
        return 0;
    }

    // Stores what the gateway hands over as the engine does (customer match, the
    // spool for what the database refuses), then prints what was stored.
    static int storeReceived(const QSqlDatabase& db, const QString& home, const GatewaySettings& settings,
                             QTextStream& out, QTextStream& err)
    {
        // Receive always uses gateway 1 and needs its address, which becomes the service endpoint.
        if (accountMissing(1, settings, true, err))
            return 1;
        SoapSmsGateway soap(SmsService::create(true, settings.gateway1.address.trimmed()),
                            settings.gateway1.userName, settings.gateway1.passwordDigest);
        ReportingGateway gateway(soap);
        SmsRecordStore store(db);
        EngineState state;
        ReceivedRows sink(err);
        // IncomingSms stores through store and hands each stored row to sink, which collects it;
        // the spool lives at IncomingSpool::pathIn(home).
        IncomingSms(store, state, sink)
                .receiveFromGateway(gateway, IncomingSpool(IncomingSpool::pathIn(home)));
        // One line per message: a tab or line break inside the text would split it.
        const auto oneLine = [](QString text) {
            for (QChar& c : text)
                if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
                    c = QLatin1Char(' ');
            return text;
        };
        // Rows are printed even when the receive failed, so anything stored before the failure is
        // still shown.
        for (const SmsListRow& row : std::as_const(sink.rows))
            out << oneLine(row.number) << '\t' << oneLine(row.dateTime) << '\t' << oneLine(row.content)
                << '\n';
        // A recorded failure gives exit 1 even when some rows were stored.
        if (gateway.failure) {
            err << "velmora-cli gateway: " << *gateway.failure << '\n';
            return 1;
        }
        // No rows and no failure is still success, with a notice on standard error.
        if (sink.rows.isEmpty())
            err << "没有收到新短信\n";
        return 0;
    }

    // What the settings window saves, with its checks; the address stays when not given.
    static int setAccount(const QSqlDatabase& db, int gateway, const QStringList& values, QTextStream& out,
                          QTextStream& err)
    {
        const GatewaySettingsForm form(gateway);
        // Starts from the form rows of the current settings, so fields not given on the command
        // line keep their stored values.
        GatewaySettingsForm::Rows rows = form.load(GatewaySettings::current());
        rows.userName = values.value(0);
        rows.password = values.value(1);
        if (values.size() > 2)
            rows.address = values.value(2);
        // The form's message goes to standard output when saved and to standard error otherwise.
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
        // The proxies are renewed from the given settings before the change call uses them.
        GatewayProxies::renew(settings);
        const GatewayPasswordChange change(gateway);
        // The new password fills both fields the check compares, so only checks on the new
        // password itself can fail here; an empty new password is an argument error (2), anything
        // else exits 1.
        const GatewayPasswordChange::Problem problem = change.check(newPassword, newPassword);
        if (problem != GatewayPasswordChange::Problem::None) {
            err << GatewayPasswordChange::messageFor(problem).text << '\n';
            return problem == GatewayPasswordChange::Problem::EmptyNewPassword ? 2 : 1;
        }
        const int code = change.call(oldPassword, newPassword);
        // An empty optional means apply had no message for the returned code; the code is then
        // printed and the password counts as unchanged.
        const std::optional<GatewayPasswordChange::Message> message = change.apply(db, code, newPassword);
        if (!message) {
            err << gatewayName(gateway) << "返回结果代码 " << code << "，密码未修改\n";
            return 1;
        }
        // Only an information icon counts as success; any other message gives exit 1.
        const bool success = message->icon == GatewayPasswordChange::Icon::Information;
        (success ? out : err) << message->text << '\n';
        return success ? 0 : 1;
    }
};

} // namespace

VELMORA_CLI_COMMAND(GatewayCommand)
