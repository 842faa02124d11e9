// The gateway send pass against the simulator on loopback, beside the simulator's raw
// SmsSend rate through the same client in the same run. Target: the pass reaches at
// least 0.9 of the raw rate.
//   bench_gatewaypass [SMS per run] [rounds]
#include "NullEngineSink.h"
#include "SimulatorThread.h"
#include "db/MonitorUpgrade.h"
#include "db/ProgramDatabase.h"
#include "engine/EngineState.h"
#include "engine/GatewaySendPass.h"
#include "engine/SmsQueue.h"
#include "engine/SmsRecordStore.h"
#include "engine/SoapSmsGateway.h"
#include "net/SmsService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

namespace {

constexpr double targetRatio = 0.9;

// Measures the time spent waiting for the gateway, to tell it from the pass's own work.
class TimedGateway : public SmsGateway
{
public:
    explicit TimedGateway(SmsGateway& inner)
        : m_inner(inner)
    {}
    int balance() override { return m_inner.balance(); }
    int send(const QString& startTime, const QString& content, const QString& number) override
    {
        QElapsedTimer timer;
        timer.start();
        const int result = m_inner.send(startTime, content, number);
        m_nanoseconds += timer.nsecsElapsed();
        return result;
    }
    ArrayOfStRecvSms receive() override { return m_inner.receive(); }
    double seconds() const { return m_nanoseconds / 1e9; }

private:
    SmsGateway& m_inner;
    qint64 m_nanoseconds = 0;
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 2000;
    const int rounds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 3;

    SimulatorThread sim;
    if (!sim.start()) {
        out << "simulator did not start\n";
        return 1;
    }
    sim.simulator().addAccount(QStringLiteral("sms"), QStringLiteral("shop"), QStringLiteral("pw"),
                               1000000000);
    SoapSmsGateway gateway(
            SmsService::create(true, sim.baseUrl() + QStringLiteral("/smsservice/Service.asmx?WSDL")),
            QStringLiteral("shop"),
            sim.simulator().passwordDigest(QStringLiteral("sms"), QStringLiteral("shop")));
    gateway.balance(); // fetches the description once, as the pass's balance check does

    QTemporaryDir home;
    QString error;
    QSqlDatabase db = ProgramDatabase::open(home.path(), QStringLiteral("bench"), &error);
    if (!db.isOpen() || !MonitorUpgrade::run(db, sim.baseUrl(), &error)) {
        out << "database: " << error << '\n';
        return 1;
    }
    const QString text = QStringLiteral("尊敬的客户，您好！本周六店庆，全场八折。");
    // Rounds of both runs, each judged by its best: on a shared machine a single run
    // mostly measures the neighbours.
    double bestRaw = 0;
    double bestPass = 0;
    double bestPassWaiting = 0;
    for (int round = 1; round <= rounds; ++round) {
        // The simulator keeps a record of every request; every run starts from an empty one.
        sim.simulator().reset();
        sim.simulator().addAccount(QStringLiteral("sms"), QStringLiteral("shop"), QStringLiteral("pw"),
                                   1000000000);
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < count; ++i)
            gateway.send(QString(), text, QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0')));
        const double rawRate = count / (timer.nsecsElapsed() / 1e9);

        QStringList numbers;
        for (int i = 0; i < count; ++i)
            numbers << QStringLiteral("138%1").arg(round * count + i, 8, 10, QLatin1Char('0'));
        SmsQueue(db).enqueue(numbers, text);
        sim.simulator().reset();
        sim.simulator().addAccount(QStringLiteral("sms"), QStringLiteral("shop"), QStringLiteral("pw"),
                                   1000000000);

        EngineState state;
        NullEngineSink sink;
        SmsRecordStore store(db);
        TimedGateway timed(gateway);
        timer.restart();
        const int handled = GatewaySendPass(store, state, sink).run(timed, {});
        const double passSeconds = timer.nsecsElapsed() / 1e9;
        const double passRate = handled / passSeconds;
        if (handled != count || state.sent.load() != count) {
            out << "round " << round << ": the pass handled " << handled << " rows and sent "
                << state.sent.load() << " of " << count << '\n';
            return 1;
        }
        out << "round " << round << ": raw SmsSend " << QString::number(rawRate, 'f', 0)
            << " SMS/s, gateway pass " << QString::number(passRate, 'f', 0) << " SMS/s; per SMS: raw "
            << QString::number(1e6 / rawRate, 'f', 0) << " us, pass waiting for the gateway "
            << QString::number(timed.seconds() / handled * 1e6, 'f', 0) << " us, pass's own work "
            << QString::number((passSeconds - timed.seconds()) / handled * 1e6, 'f', 0) << " us\n";
        bestRaw = std::max(bestRaw, rawRate);
        if (passRate > bestPass) {
            bestPass = passRate;
            bestPassWaiting = timed.seconds() / passSeconds;
        }
    }

    const double ratio = bestPass / bestRaw;
    out << "raw SmsSend: best " << QString::number(bestRaw, 'f', 0) << " SMS/s\n"
        << "gateway pass: best " << QString::number(bestPass, 'f', 0) << " SMS/s ("
        << QString::number(bestPassWaiting * 100, 'f', 0) << "% of it waiting for the gateway)\n"
        << "ratio: " << QString::number(ratio, 'f', 2) << " (target >= " << targetRatio << ") "
        << (ratio >= targetRatio ? "PASS" : "FAIL") << '\n';
    return 0;
}
