#include "CliCommand.h"
#include "engine/phone/EngineEventLog.h"
#include "engine/phone/GammuPhoneLibrary.h"
#include "engine/phone/PhoneConnections.h"
#include "engine/phone/SmsServerSettings.h"
#include "engine/phone/SmsSplitter.h"
#include "engine/phone/TGammuGSMDevice.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace {

constexpr int ConnectSeconds = 60;

// One slot connected as SmsServer.ini says, with its PIN entered when the phone asks.
class ConnectedSlot
{
public:
    ConnectedSlot(int slot, QTextStream& err)
        : m_slot(slot)
        , m_log(m_settings)
        , m_connections(m_settings, m_log)
    {
        QObject::connect(&m_log, &EngineEventLog::rowAdded, &m_log, [&err](const EngineEventLog::Row& row) {
            err << row.dateTime << ' ' << row.caption << ' ' << row.text << '\n';
            err.flush();
        });
        TGammuGSMDevice* device = m_connections.slot(slot);
        QObject::connect(device, &TGammuGSMDevice::securityRequested, device, [this](int, int type) {
            if (type == 2)
                m_pinRequested = true;
        });
        QObject::connect(&m_connections, &PhoneConnections::pinEntered, device, [this](int, bool accepted) {
            m_pinAnswered = true;
            m_pinAccepted = accepted;
        });
        QObject::connect(&m_connections, &PhoneConnections::slotStateChanged, device,
                         [this](int, bool connected, int result) {
                             m_answered = true;
                             m_connected = connected;
                             m_result = result;
                         });
    }

    ~ConnectedSlot() { m_connections.endConnections(); }

    // Empty when the phone is connected and takes what it is sent; else what went wrong.
    QString connect()
    {
        TGammuGSMDevice* device = m_connections.slot(m_slot);
        m_connections.startSlot(m_slot);
        const QDeadlineTimer deadline(ConnectSeconds * 1000);
        while (!m_answered && !deadline.hasExpired())
            spin();
        const PhoneConnectionParams params =
                PhoneConnections::connectionParams(m_settings.port(m_slot), m_settings.connection(m_slot));
        if (!m_answered)
            return QStringLiteral("phone %1: no answer from %2 within %3 s")
                    .arg(m_slot)
                    .arg(params.device)
                    .arg(ConnectSeconds);
        if (!m_connected) {
            QString message =
                    QStringLiteral("phone %1: cannot connect to %2 (%3): %4")
                            .arg(m_slot)
                            .arg(params.device, params.connection, GammuPhoneLibrary::resultText(m_result));
            const QString hint = PhoneConnections::failureHint(params.device, m_result);
            if (!hint.isEmpty())
                message += QLatin1Char('\n') + hint;
            return message;
        }
        // The security state follows the connection on the slot's worker.
        device->waitForWorker();
        spin();
        while (m_pinRequested && !m_pinAnswered && !deadline.hasExpired())
            spin();
        if (m_pinRequested && !m_pinAccepted)
            return QStringLiteral(
                           "phone %1: the phone asks for its PIN and did not accept the one in [%2] PIN "
                           "(a refused PIN is removed from SmsServer.ini)")
                    .arg(m_slot)
                    .arg(SmsServerSettings::section(m_slot));
        return {};
    }

    TGammuGSMDevice* device() const { return m_connections.slot(m_slot); }
    const SmsServerSettings& settings() const { return m_settings; }

private:
    static void spin()
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }

    const int m_slot;
    SmsServerSettings m_settings;
    EngineEventLog m_log;
    PhoneConnections m_connections;
    bool m_answered = false;
    bool m_connected = false;
    int m_result = 0;
    bool m_pinRequested = false;
    bool m_pinAnswered = false;
    bool m_pinAccepted = false;
};

} // namespace

// velmora-cli phone: the phone of a device slot, as SmsServer.ini in the program home
// describes it.
class PhoneCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("phone"); }
    QString synopsis() const override
    {
        return QStringLiteral("phone info [1|2] | phone send --slot N --to NUMBER --text TEXT");
    }

    int run(const QStringList& args, QTextStream& out, QTextStream& err) override
    {
        if (args.value(0) == QLatin1String("info") && args.size() <= 2)
            return info(args.value(1, QStringLiteral("1")), out, err);
        if (args.value(0) == QLatin1String("send"))
            return send(args.mid(1), out, err);
        err << "usage: velmora-cli " << synopsis() << '\n';
        return 2;
    }

private:
    static int slotNumber(const QString& text)
    {
        bool ok = false;
        const int n = text.toInt(&ok);
        return ok && (n == 1 || n == 2) ? n : 0;
    }

    int info(const QString& slotText, QTextStream& out, QTextStream& err)
    {
        const int slot = slotNumber(slotText);
        if (!slot) {
            err << "phone info: the slot is 1 or 2\n";
            return 2;
        }
        ConnectedSlot phone(slot, err);
        const QString problem = phone.connect();
        if (!problem.isEmpty()) {
            err << problem << '\n';
            return 1;
        }
        const PhoneInfo info = phone.device()->phoneInfo();
        out << "manufacturer: " << info.manufacturer.value_or(QString()) << '\n';
        out << "model: " << info.model.value_or(QString()) << '\n';
        out << "imei: " << info.imei.value_or(QString()) << '\n';
        out << "firmware: " << (info.firmware ? QString::number(*info.firmware) : QString()) << '\n';
        return 0;
    }

    int send(const QStringList& args, QTextStream& out, QTextStream& err)
    {
        int slot = 0;
        QString number;
        std::optional<QString> text;
        for (int i = 0; i + 1 < args.size(); i += 2) {
            const QString& option = args.at(i);
            if (option == QLatin1String("--slot"))
                slot = slotNumber(args.at(i + 1));
            else if (option == QLatin1String("--to"))
                number = args.at(i + 1).trimmed();
            else if (option == QLatin1String("--text"))
                text = args.at(i + 1);
            else
                slot = -1;
        }
        if (args.size() % 2 != 0 || slot <= 0 || number.isEmpty() || !text) {
            err << "usage: velmora-cli phone send --slot N --to NUMBER --text TEXT   (N is 1 or 2)\n";
            return 2;
        }
        ConnectedSlot phone(slot, err);
        const QString problem = phone.connect();
        if (!problem.isEmpty()) {
            err << problem << '\n';
            return 1;
        }
        const SmsMultiPart sms = SmsSplitter::split(*text, phone.settings().smsNumber(), number);
        const int timeout = phone.settings().smsSendingTimeout();
        for (int j = 0; j < sms.count(); ++j) {
            const int result = phone.device()->sendSmsMessage(sms.parts.at(j), timeout);
            if (result != PhoneResult::Ok) {
                out << "part " << j + 1 << '/' << sms.count() << ": failed " << result << " ("
                    << GammuPhoneLibrary::resultText(result) << ")\n";
                return 1;
            }
            out << "part " << j + 1 << '/' << sms.count() << ": sent\n";
        }
        out << "sent to " << number << " in " << sms.count() << (sms.count() == 1 ? " part\n" : " parts\n");
        return 0;
    }
};

VELMORA_CLI_COMMAND(PhoneCommand)
