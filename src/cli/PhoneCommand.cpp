/*
 * Dispatches "info" and "send" to a PhoneSlotSession for slot 1 or 2. connect builds the session,
 * streams its event log rows to err as they arrive, and hands the session back only when its
 * connect reports no problem. info prints four detail lines, leaving a field blank when it is
 * unknown. send splits the text into parts and sends them in order, stopping at the first failure.
 */
#include "CliCommand.h"
#include "phone/GammuPhoneLibrary.h"
#include "phone/PhoneInfoRows.h"
#include "phone/PhoneSlot.h"
#include "phone/PhoneSlotSession.h"
#include "phone/SmsSplitter.h"

#include <memory>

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
    QString summary() const override
    {
        return QStringLiteral("show a phone's details or send one SMS through it");
    }

    int run(const QStringList& args, QTextStream& out, QTextStream& err) override
    {
        // "info" alone defaults to slot "1"; more than one argument after info falls through to
        // usage.
        if (args.value(0) == QLatin1String("info") && args.size() <= 2)
            return info(args.value(1, QStringLiteral("1")), out, err);
        if (args.value(0) == QLatin1String("send"))
            return send(args.mid(1), out, err);
        err << "usage: velmora-cli " << synopsis() << '\n';
        return 2;
    }

private:
    // The slot's phone, its device events echoed to err; nullptr after telling err why
    // it cannot be used.
    static std::unique_ptr<PhoneSlotSession> connect(int slot, QTextStream& err)
    {
        auto phone = std::make_unique<PhoneSlotSession>(slot);
        // The log object is also the connection's context, so the lambda goes away together with
        // the session. The session never outlives the caller's err stream.
        QObject::connect(&phone->eventLog(), &EngineEventLog::rowAdded, &phone->eventLog(),
                         [&err](const EngineEventLog::Row& row) {
                             err << row.dateTime << ' ' << row.caption << ' ' << row.text << '\n';
                             // Flushing after each row makes device events appear while a long
                             // send is still blocking.
                             err.flush();
                         });
        // An empty problem text means the phone is ready.
        const QString problem = phone->connect();
        if (problem.isEmpty())
            return phone;
        err << problem << '\n';
        return nullptr;
    }

    static int slotNumber(const QString& text)
    {
        bool ok = false;
        const int n = text.toInt(&ok);
        // Anything other than 1 or 2, such as "3" or "x", becomes 0, which info and send treat as
        // invalid.
        return ok && (n == 1 || n == 2) ? n : 0;
    }

    int info(const QString& slotText, QTextStream& out, QTextStream& err)
    {
        const int slot = slotNumber(slotText);
        if (!slot) {
            err << "phone info: the slot is 1 or 2\n";
            return 2;
        }
        const std::unique_ptr<PhoneSlotSession> phone = connect(slot, err);
        if (!phone)
            return 1;
        const PhoneInfo info = phone->device()->phoneInfo();
        out << "manufacturer: " << info.manufacturer.value_or(QString()) << '\n';
        out << "model: " << info.model.value_or(QString()) << '\n';
        out << "imei: " << info.imei.value_or(QString()) << '\n';
        out << "firmware: " << (info.firmware ? PhoneInfoRows::firmwareText(*info.firmware) : QString())
            << '\n';
        return 0;
    }

    int send(const QStringList& args, QTextStream& out, QTextStream& err)
    {
        int slot = 0;
        QString number;
        std::optional<QString> text;
        // Options are read as name/value pairs. A trailing option without a value is never looked
        // at here; the odd count check below catches it.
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
        // For example, "--slot 1 --to 123 --text" has 5 items and is refused with 2 before any
        // phone is opened.
        if (args.size() % 2 != 0 || slot <= 0 || number.isEmpty() || !text) {
            err << "usage: velmora-cli phone send --slot N --to NUMBER --text TEXT   (N is 1 or 2)\n";
            return 2;
        }
        const std::unique_ptr<PhoneSlotSession> phone = connect(slot, err);
        if (!phone)
            return 1;
        // The split uses the configured SMS number and the recipient; each element of parts is
        // sent as one message.
        const SmsMultiPart sms = SmsSplitter::split(*text, phone->settings().smsNumber(), number);
        const int timeout = phone->settings().smsSendingTimeout();
        for (int j = 0; j < sms.count(); ++j) {
            const int result = phone->device()->sendSmsMessage(sms.parts.at(j), timeout);
            // Parts that were already sent stay sent. The failure is written to out with the
            // result code and its text, and the command exits with 1.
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
