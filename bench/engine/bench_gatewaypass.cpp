// The gateway send pass against the simulator on loopback, beside the simulator's raw
// SmsSend rate through the same client in the same run. Target: the pass reaches at
// least 0.9 of the raw rate.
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
    QStringList numbers;
    for (int i = 0; i < count; ++i)
        numbers << QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0'));
    SmsQueue(db).enqueue(numbers, QStringLiteral("尊敬的客户，您好！本周六店庆，全场八折。"));

    // The raw rate is taken after the database is built, so both runs see the process
    // in the same state (building the database alone slows the next HTTP calls).
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i)
        gateway.send(QString(), QStringLiteral("尊敬的客户，您好！本周六店庆，全场八折。"),
                     QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0')));
    const double rawRate = count / (timer.nsecsElapsed() / 1e9);

    // The simulator keeps a record of every request; both runs start from an empty one.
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

    const double ratio = passRate / rawRate;
    out << "raw SmsSend: " << count << " calls, " << QString::number(rawRate, 'f', 0) << " SMS/s\n"
        << "gateway pass: " << handled << " rows (" << state.sent.load() << " sent), "
        << QString::number(passRate, 'f', 0) << " SMS/s ("
        << QString::number(timed.seconds() / passSeconds * 100, 'f', 0)
        << "% of it waiting for the gateway)\n"
        << "ratio: " << QString::number(ratio, 'f', 2) << " (target >= " << targetRatio << ") "
        << (ratio >= targetRatio ? "PASS" : "FAIL") << '\n';
    return 0;
}
