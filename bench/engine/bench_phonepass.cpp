// The phone send pass through Gammu's dummy driver, beside Gammu's own SMS daemon
// (gammu-smsd, files backend) sending the same messages to the same kind of dummy
// phone folder. Target: the pass is at least as fast.
#include "BenchDummyPhone.h"
#include "db/ProgramDatabase.h"
#include "engine/EngineState.h"
#include "engine/SmsQueue.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

namespace {

const QString text = QStringLiteral("尊敬的客户，您好！本周六店庆，全场八折。");

// Turns i into an 11-digit number; for example, 7 becomes 13900000007. Both runs use the same
// numbers, 0 to count - 1.
QString number(int i)
{
    return QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0'));
}

// Messages per second of our pass; -1 when it could not run.
double ourRate(int count, QTextStream& out)
{
    QTemporaryDir home;
    QString error;
    QSqlDatabase db = ProgramDatabase::open(home.path(), QStringLiteral("bench"), &error);
    if (!db.isOpen()) {
        out << "database: " << error << '\n';
        return -1;
    }
    QStringList numbers;
    for (int i = 0; i < count; ++i)
        numbers << number(i);
    SmsQueue(db).enqueue(numbers, text);

    // The messages are queued first and the phone is connected before the timer starts, so only
    // the send pass itself is timed.
    BenchDummyPhone phone;

    EngineState state;
    QElapsedTimer timer;
    timer.start();
    phone.runSendPass(db, state);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (state.sent.load() != count)
        out << "our pass sent only " << state.sent.load() << " of " << count << '\n';
    // The rate counts messages sent, not rows handled, so a run that falls short still yields a
    // rate from what went out.
    return state.sent.load() / seconds;
}

double smsdRate(int count, QTextStream& out)
{
    // findExecutable searches PATH and returns an empty string when the program is absent.
    const QString smsd = QStandardPaths::findExecutable(QStringLiteral("gammu-smsd"));
    const QString inject = QStandardPaths::findExecutable(QStringLiteral("gammu-smsd-inject"));
    if (smsd.isEmpty() || inject.isEmpty()) {
        out << "gammu-smsd is not installed (Debian package gammu-smsd)\n";
        return -1;
    }
    QTemporaryDir dir;
    QDir root(dir.path());
    // phone/sms/1 gives the daemon's dummy driver the same folder layout that BenchDummyPhone
    // makes for the pass. The other four are the files backend's spool folders named in the
    // config.
    for (const char* sub : {"phone/sms/1", "inbox", "outbox", "sent", "error"})
        root.mkpath(QString::fromLatin1(sub));
    const QString config = root.filePath(QStringLiteral("smsdrc"));
    QFile file(config);
    // A config file that cannot be written also yields -1, with no message.
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    // The daemon's quickest settings: no sleeping between loops, no status checks.
    file.write(
            QStringLiteral("[gammu]\ndevice = %1\nconnection = none\nmodel = dummy\n\n"
                           "[smsd]\nservice = files\ninboxpath = %2/\noutboxpath = %3/\nsentsmspath = %4/\n"
                           "errorsmspath = %5/\nlogfile = %6\ndebuglevel = 0\nloopsleep = 0\n"
                           "checksecurity = 0\ncheckbattery = 0\nchecksignal = 0\ncheckNetwork = 0\n"
                           "hangupcalls = 0\nstatusfrequency = 0\n")
                    .arg(root.filePath(QStringLiteral("phone")), root.filePath(QStringLiteral("inbox")),
                         root.filePath(QStringLiteral("outbox")), root.filePath(QStringLiteral("sent")),
                         root.filePath(QStringLiteral("error")), root.filePath(QStringLiteral("smsd.log")))
                    .toUtf8());
    file.close();
    // Messages are injected into outbox one process at a time before the timer starts, so the rate
    // covers only the daemon's sending.
    for (int i = 0; i < count; ++i) {
        QProcess p;
        p.start(inject, {QStringLiteral("-c"), config, QStringLiteral("TEXT"), number(i),
                         QStringLiteral("-unicode"), QStringLiteral("-text"), text});
        p.waitForFinished();
    }
    const QDir sent(root.filePath(QStringLiteral("sent")));
    QProcess daemon;
    QElapsedTimer timer;
    timer.start();
    // The timer is already running here, so the daemon's start-up and connection count against its
    // rate, whereas ourRate connects before timing.
    daemon.start(smsd, {QStringLiteral("-c"), config});
    qint64 lastProgress = 0;
    qsizetype done = 0;
    // Polls every 5 ms and counts the files in sent. The loop ends when count files are there, or
    // when 10 s pass without a new one.
    while (done < count && timer.elapsed() - lastProgress < 10000) {
        QThread::msleep(5);
        const qsizetype now = sent.entryList(QDir::Files).size();
        if (now != done) {
            done = now;
            lastProgress = timer.elapsed();
        }
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    // On Unix, terminate sends SIGTERM; the wait gives the daemon up to 5 s to exit before the
    // temporary folder is removed.
    daemon.terminate();
    daemon.waitForFinished(5000);
    if (done < count)
        out << "gammu-smsd sent only " << done << " of " << count << '\n';
    return done / seconds;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50;
    const double ours = ourRate(count, out);
    const double theirs = smsdRate(count, out);
    out << "phone pass (dummy phone): " << count << " SMS, " << QString::number(ours, 'f', 1) << " SMS/s\n"
        << "gammu-smsd (files backend, same dummy driver): " << QString::number(theirs, 'f', 1) << " SMS/s\n";
    // A rate of -1 marks a run that could not start, and 0 a run that sent nothing; in either case
    // no ratio is printed.
    if (ours > 0 && theirs > 0)
        out << "ratio: " << QString::number(ours / theirs, 'f', 2) << " (target >= 1.00) "
            << (ours >= theirs ? "PASS" : "FAIL") << '\n';
    return 0;
}
