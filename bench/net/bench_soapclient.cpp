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

double rate(const std::function<void()>& roundTrip, qint64 milliseconds)
{
    for (int i = 0; i < 200; ++i)
        roundTrip();
    QElapsedTimer timer;
    timer.start();
    qint64 count = 0;
    while (timer.elapsed() < milliseconds) {
        roundTrip();
        ++count;
    }
    return count * 1000.0 / timer.elapsed();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const qint64 milliseconds = argc > 1 ? QByteArray(argv[1]).toLongLong() : 3000;
    QTextStream out(stdout);

    SimulatorThread sim;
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

    const double raw = rate([&] { transport->get(ping); }, milliseconds);
    const double soap = rate(
            [&] {
                sim.simulator().clearRequests();
                if (service->SmsSend(QStringLiteral("bench"), digest, QString(), text, to) != 0)
                    qFatal("SmsSend refused");
            },
            milliseconds);

    out << "raw HTTP round trips/s (GET /ping, kept alive): " << QString::number(raw, 'f', 0) << '\n'
        << "SmsSend round trips/s (our client):            " << QString::number(soap, 'f', 0) << '\n'
        << "ratio SmsSend/raw:                              " << QString::number(soap / raw, 'f', 2)
        << (soap * 2 >= raw ? "  (target >= 0.50 met)" : "  (target >= 0.50 NOT met)") << '\n';
    return 0;
}
