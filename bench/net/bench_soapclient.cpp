/*
 * Measures SmsSend round trips per second from the client to an in-process simulator over
 * loopback, against bare GET /ping requests on the same HttpTransport. After one account is
 * registered on the simulator, each operation warms up for 200 ms. The two then alternate in 100
 * ms slices until the run length (first argument, default 3000 ms) is spent. measure() adds each
 * slice's round-trip count and elapsed nanoseconds into a Measured, whose perSecond() turns the
 * sums into a rate. The output prints both rates, their ratio and whether SmsSend reaches half the
 * raw rate.
 */
#include "SimulatorThread.h"
#include "net/HttpTransport.h"
#include "net/PasswordDigest.h"
#include "net/SmsService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <QUrl>
#include <functional>
#include <memory>

// SmsSend round trips per second from our client to the simulator on loopback, against
// the simulator's rate for a trivial HTTP request over the same kept-alive connection.
namespace {

struct Measured
{
    qint64 count = 0;
    qint64 nanoseconds = 0;
    // Zero nanoseconds gives 0 instead of a division by zero; 1500 round trips in 3e9 ns give
    // 500/s.
    double perSecond() const { return nanoseconds ? count * 1e9 / nanoseconds : 0; }
};

void measure(const std::function<void()>& roundTrip, qint64 milliseconds, Measured& into)
{
    QElapsedTimer timer;
    timer.start();
    qint64 count = 0;
    // Time is checked before each call, so a slice can overrun by one round trip. The full elapsed
    // time is still added, so the rate stays exact.
    while (timer.elapsed() < milliseconds) {
        roundTrip();
        ++count;
    }
    into.count += count;
    into.nanoseconds += timer.nsecsElapsed();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const qint64 milliseconds = argc > 1 ? QByteArray(argv[1]).toLongLong() : 3000;
    QTextStream out(stdout);

    SimulatorThread sim;
    // A returned 0 is taken to mean the simulator could not start.
    if (sim.start() == 0) {
        out << "cannot start the simulator\n";
        return 1;
    }
    sim.simulator().addAccount(QStringLiteral("sms"), QStringLiteral("bench"), QStringLiteral("pw"),
                               1'000'000'000);

    auto transport = std::make_shared<HttpTransport>();
    const QUrl ping(sim.baseUrl() + QStringLiteral("/ping"));
    const auto service = SmsService::create(
            true, sim.baseUrl() + QStringLiteral("/smsservice/Service.asmx?WSDL"), transport);
    const QString digest = PasswordDigest::of(QStringLiteral("pw"));
    const QStringList to{QStringLiteral("13900000000")};
    const QString text = QStringLiteral("您好，您的订单已发货，请注意查收。");

    const auto ping_ = [&] { transport->get(ping); };
    const auto send = [&] {
        // The record would grow without bound over a run.
        sim.simulator().clearRequests();
        if (service->SmsSend(QStringLiteral("bench"), digest, QString(), text, to) != 0)
            qFatal("SmsSend refused");
    };
    Measured warmUp;
    measure(ping_, 200, warmUp);
    measure(send, 200, warmUp);
    // Short alternating slices, so a change in the machine's load falls on both alike.
    Measured rawRate;
    Measured soapRate;
    const qint64 slice = 100;
    // For example, 3000 ms gives 15 passes, each of one ping slice and one send slice.
    for (qint64 spent = 0; spent < milliseconds; spent += 2 * slice) {
        measure(ping_, slice, rawRate);
        measure(send, slice, soapRate);
    }
    const double raw = rawRate.perSecond();
    const double soap = soapRate.perSecond();

    out << "raw HTTP round trips/s (GET /ping, kept alive): " << QString::number(raw, 'f', 0) << '\n'
        << "SmsSend round trips/s (our client):            " << QString::number(soap, 'f', 0) << '\n'
        << "ratio SmsSend/raw:                              " << QString::number(soap / raw, 'f', 2)
        << (soap * 2 >= raw ? "  (target >= 0.50 met)" : "  (target >= 0.50 NOT met)") << '\n';
    return 0;
}
