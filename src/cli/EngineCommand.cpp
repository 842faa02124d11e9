/*
 * Registers the engine sub-command. It starts an SmsEngine for the chosen sending method, then
 * either runs a single send and receive pass or keeps the engine going until SIGINT or SIGTERM. It
 * then stops the engine and prints the sent, failed and received counters. Signals reach the Qt
 * event loop through a socket pair shared with the handler: the handler writes one byte to one
 * end, and a QSocketNotifier on the other end quits the loop.
 */
#include "CliCommand.h"
#include "core/AppConfig.h"
#include "core/ProgramHome.h"
#include "engine/SendThread.h"
#include "engine/SmsEngine.h"
#include "phone/PhoneConnections.h"
#include "phone/PhoneSlot.h"
#include "phone/SmsServerSettings.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

// Only write(2) is called here, one of the few calls a signal handler may make; its result is
// ignored.
void onStopSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

// Runs the SMS engine without windows: a PC with a modem or a server sends the queue
// through a phone (method 0) or the mobile gateway (method 1).
class EngineCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("engine"); }
    QString synopsis() const override { return QStringLiteral("engine --method 0|1 [--once]"); }
    QString summary() const override
    {
        return QStringLiteral("run the SMS engine without windows (0 phone, 1 gateway) until SIGINT/SIGTERM, "
                              "or one pass with --once");
    }

    int run(const QStringList& args, QTextStream& out, QTextStream& err) override
    {
        QString methodText;
        bool once = false;
        // --method needs a following value; a trailing --method, or any other argument, is
        // rejected with exit 2.
        for (int i = 0; i < args.size(); ++i) {
            if (args[i] == QLatin1String("--once")) {
                once = true;
            } else if (args[i] == QLatin1String("--method") && i + 1 < args.size()) {
                methodText = args[++i];
            } else {
                err << "engine: unexpected argument " << args[i] << '\n' << synopsis() << '\n';
                return 2;
            }
        }
        // Only the exact texts 0 and 1 are accepted; an empty methodText (no --method given) also
        // reaches the error branch.
        SendingMethod method = SendingMethod::MobileGateway;
        if (methodText == QLatin1String("0")) {
            method = SendingMethod::Phone;
        } else if (methodText != QLatin1String("1")) {
            err << "engine: --method 0 (phone) or 1 (gateway) is required\n" << synopsis() << '\n';
            return 2;
        }

        const QString home = ProgramHome::path();
        PhoneConnections& phones = PhoneConnections::instance();
        SmsEngine engine(home, AppConfig::current(), phones);
        QString error;
        if (!engine.start(method, &error)) {
            err << "engine: " << error << '\n';
            return 1;
        }
        if (once)
            runOnce(engine, method);
        else
            runUntilStopped(engine, out);
        engine.stop(-1);
        out << "sent: " << engine.state().sent.load() << '\n'
            << "failed: " << engine.state().failed.load() << '\n'
            << "received: " << engine.state().received.load() << '\n';
        return 0;
    }

private:
    // Until every switched-on phone is connected, or maxMs passed.
    static void waitForPhones(PhoneConnections& phones, int maxMs)
    {
        const auto connected = [&phones] {
            // Slots 1 and 2 are checked; a switched-off slot does not count, so with both off the
            // wait returns at once.
            for (int n = 1; n <= 2; ++n)
                if (phones.settings().switchedOn(n) && !phones.slot(n)->connected())
                    return false;
            return true;
        };
        if (connected())
            return;
        QEventLoop loop;
        // Connected again on each slot state change; the timer below caps the wait at maxMs even
        // if a phone never connects.
        QObject::connect(&phones, &PhoneConnections::slotStateChanged, &loop, [&] {
            if (connected())
                loop.quit();
        });
        QTimer::singleShot(maxMs, &loop, &QEventLoop::quit);
        loop.exec();
    }

    // One send pass, then one receive of the method, each run to its end. What the
    // thread reports reaches this thread while it waits.
    static void runOnce(SmsEngine& engine, SendingMethod method)
    {
        engine.holdTimers();
        SendThread* thread = engine.sendThread();
        PhoneConnections& phones = engine.phones();
        // Connecting a phone takes a moment; give the switched-on slots the time.
        if (method == SendingMethod::Phone)
            waitForPhones(phones, 30000);
        // Waits for the thread to be idle, lets it run one send pass, then waits until it suspends
        // again.
        thread->waitUntilSuspended(-1);
        thread->resume();
        thread->waitUntilSuspended(-1);
        // For phones only the slots set to receive are drained; with the gateway a single receive
        // is requested.
        if (method == SendingMethod::Phone) {
            for (int n = 1; n <= 2; ++n)
                if (phones.settings().receive(n))
                    thread->requestPhoneDrain(n);
        } else {
            thread->requestGatewayReceive(false);
        }
        // This last wait lets the receive finish before run stops the engine.
        thread->waitUntilSuspended(-1);
    }

    static void runUntilStopped(SmsEngine& engine, QTextStream& out)
    {
        // If the socket pair cannot be made, the method returns at once and run goes straight to
        // stopping the engine.
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
            return;
        QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
        QEventLoop loop;
        QObject::connect(&notifier, &QSocketNotifier::activated, &loop, [&] {
            char byte;
            [[maybe_unused]] const ssize_t got = ::read(signalPipe[0], &byte, 1);
            loop.quit();
        });
        struct sigaction action = {};
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGTERM, &action, nullptr);
        out << "engine running (method " << toInt(engine.method()) << "); stop with Ctrl+C\n";
        out.flush();
        loop.exec();
        // Default handling is restored before the socket ends are closed, so a late signal cannot
        // write to a closed descriptor.
        signal(SIGINT, SIG_DFL);
        signal(SIGTERM, SIG_DFL);
        ::close(signalPipe[0]);
        ::close(signalPipe[1]);
    }
};

} // namespace

VELMORA_CLI_COMMAND(EngineCommand)
