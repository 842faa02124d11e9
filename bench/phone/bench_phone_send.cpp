// Messages per second sent to Gammu's dummy phone: through our phone layer, which keeps
// one connection open on the slot's worker thread, and through the gammu command-line
// tool, one call (and so one connection) per message. Both send the same messages to
// the same dummy folder.
//
// usage: bench_phone_send [MESSAGES]   (default 200)

#include "phone/GammuPhoneLibrary.h"
#include "phone/PhoneSlot.h"
#include "phone/SmsSplitter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>

namespace {

struct Message
{
    QString number;
    QString text;
};

// Numbers are 139 followed by 10000000 + i, for example 13910000005 for i = 5, so every message
// has a distinct number and text.
QList<Message> messages(int count)
{
    QList<Message> list;
    for (int i = 0; i < count; ++i)
        list.append({QStringLiteral("139%1").arg(10000000 + i),
                     QStringLiteral("尊敬的客户，您的订单 %1 已发货。").arg(i)});
    return list;
}

// Waits in a local event loop for the first phoneStateChanged signal and returns -1 if it reports
// the phone down. Only the sending is timed. Failures are counted per split part, but the rate is
// per message.
double ourLayer(const QString& folder, const QList<Message>& list, int* failures)
{
    PhoneSlot slot(1);
    QEventLoop loop;
    bool connected = false;
    QObject::connect(&slot, &PhoneSlot::phoneStateChanged, &loop, [&](int, bool up, int) {
        connected = up;
        loop.quit();
    });
    PhoneConnectionParams params;
    params.device = folder;
    params.connection = QStringLiteral("none");
    params.model = QStringLiteral("dummy");
    slot.startConnection(params);
    // This blocks until the slot emits its state; no timeout applies.
    loop.exec();
    if (!connected)
        return -1;
    QElapsedTimer timer;
    timer.start();
    for (const Message& m : list) {
        const SmsMultiPart sms = SmsSplitter::split(m.text, 1, m.number);
        for (const SmsMessage& part : sms.parts) {
            if (slot.sendSmsMessage(part, 30) != PhoneResult::Ok)
                ++*failures;
        }
    }
    // qMax keeps a run under 1 ms from dividing by zero; 200 messages in 4000 ms give 50
    // messages/s.
    return list.size() * 1000.0 / qMax<qint64>(1, timer.elapsed());
}

// Each message starts a new gammu process, so every message pays for process start and a fresh
// connection. A 30 s timeout, a crash or a non-zero exit counts as one failure.
double gammuTool(const QString& gammu, const QString& gammurc, const QList<Message>& list, int* failures)
{
    QElapsedTimer timer;
    timer.start();
    for (const Message& m : list) {
        QProcess p;
        p.start(gammu, {QStringLiteral("-c"), gammurc, QStringLiteral("sendsms"), QStringLiteral("TEXT"),
                        m.number, QStringLiteral("-unicode"), QStringLiteral("-text"), m.text});
        if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            ++*failures;
    }
    return list.size() * 1000.0 / qMax<qint64>(1, timer.elapsed());
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // The count is at least 1; a non-numeric argument converts to 0 and becomes 1.
    const int count = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 200;
    const QString gammu = QStandardPaths::findExecutable(QStringLiteral("gammu"));
    if (gammu.isEmpty()) {
        std::fprintf(stderr, "bench_phone_send: the gammu command-line tool is not installed\n");
        return 1;
    }
    // The temporary directory, with the phone folder and config, is removed when dir goes out of
    // scope at exit.
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("phone"));
    QDir().mkpath(folder);
    const QString gammurc = dir.filePath(QStringLiteral("gammurc"));
    QFile rc(gammurc);
    if (!rc.open(QIODevice::WriteOnly))
        return 1;
    // The config points the tool at the same dummy folder and settings that ourLayer() passes to
    // the slot.
    rc.write(QStringLiteral("[gammu]\ndevice = %1\nconnection = none\nmodel = dummy\n").arg(folder).toUtf8());
    rc.close();

    const QList<Message> list = messages(count);
    int ourFailures = 0;
    int toolFailures = 0;
    const double ours = ourLayer(folder, list, &ourFailures);
    const double tool = gammuTool(gammu, gammurc, list, &toolFailures);
    std::printf("messages:             %d (libgammu %s)\n", count,
                qPrintable(GammuPhoneLibrary::libraryVersion()));
    std::printf("phone layer:          %.1f messages/s (%d failed)\n", ours, ourFailures);
    std::printf("gammu command line:   %.1f messages/s (%d failed)\n", tool, toolFailures);
    std::printf("ratio layer / tool:   %.1f\n", tool > 0 ? ours / tool : 0.0);
    // Exit code 0 requires the phone layer to be faster and to have no failures; the tool's
    // failures are only printed.
    return ours > tool && ourFailures == 0 ? 0 : 1;
}
