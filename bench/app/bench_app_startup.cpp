// Start-up time and memory of the desktop program up to the login window, on a large
// database:
//   bench_app_startup [HOME]
// HOME (default /tmp/velmora-bench-app) gets a database of 100 000 customers, 300 000
// phone rows and 1 000 000 SMS records from bench_db_makelarge when it has none. Then
// a fresh process runs the program's real start-up (single-instance lock, data module,
// main window, its start-up steps) until the login window is on screen, and prints the
// elapsed milliseconds (since main() and since the process started) and the peak
// resident memory (VmHWM) beside the targets: at most 100 ms and 60 MB. The two-second
// splash is a fixed wait by design and is left out of the figure. Without a platform
// named in QT_QPA_PLATFORM the windows open off screen, so no display is needed.
#include "app/AppDataModule.h"
#include "app/SingleInstance.h"
#include "app/ui/MainWindow.h"
#include "auth/ui/LoginDialog.h"
#include "auth/ui/StartupLogin.h"
#include "core/AppConfig.h"
#include "core/ProgramHome.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

constexpr qint64 targetMilliseconds = 100;
constexpr qint64 targetKilobytes = 60 * 1024;

// In kB; -1 when unknown.
qint64 peakResidentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).simplified().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Milliseconds since the kernel started this process (clock-tick resolution), so the
// figure also holds loading the program and its libraries.
qint64 millisecondsSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // Fields after the command name, which is in parentheses and may hold blanks.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    const qint64 startTicks = fields.value(19).toLongLong();
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return now.tv_sec * 1000 + now.tv_nsec / 1000000 - startTicks * 1000 / ticksPerSecond;
}

int measure(int argc, char* argv[])
{
    QElapsedTimer clock;
    clock.start();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    SingleInstance instance(ProgramHome::path());
    if (!instance.acquire()) {
        std::fprintf(stderr, "bench_app_startup: another copy runs on this home\n");
        return 1;
    }
    AppDataModule dm1(AppConfig::current());
    if (!dm1.open()) {
        std::fprintf(stderr, "bench_app_startup: %s\n", qPrintable(dm1.connectionError()));
        return 1;
    }
    MainWindow mainForm(dm1, &runStartupLogin);
    mainForm.setSplashMilliseconds(0);

    qint64 elapsed = -1;
    qint64 sinceProcessStart = -1;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        LoginDialog* login = LoginDialog::activeInstance();
        if (!login || !login->isVisible())
            return;
        elapsed = clock.elapsed();
        sinceProcessStart = millisecondsSinceProcessStart();
        watch.stop();
        login->btnExit()->click();
    });
    watch.start(1);
    mainForm.startUp();
    if (elapsed < 0) {
        std::fprintf(stderr, "bench_app_startup: the login window did not appear\n");
        return 1;
    }
    const qint64 peak = peakResidentKilobytes();
    const bool fast = sinceProcessStart >= 0 && sinceProcessStart <= targetMilliseconds;
    const bool small = peak >= 0 && peak <= targetKilobytes;
    std::printf("start to login window: %lld ms since main(), %lld ms since the process started "
                "(target <= %lld ms) %s\n"
                "peak memory (VmHWM): %.1f MB (target <= %lld MB) %s\n",
                elapsed, sinceProcessStart, targetMilliseconds, fast ? "PASS" : "FAIL", peak / 1024.0,
                targetKilobytes / 1024, small ? "PASS" : "FAIL");
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--measure") == 0) {
        qputenv("VELMORA_HOME", argv[2]);
        return measure(argc, argv);
    }

    QCoreApplication app(argc, argv);
    const QString home =
            argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/velmora-bench-app");
    const QString binDir = QCoreApplication::applicationDirPath();
    QTextStream out(stdout);
    if (!QFileInfo::exists(home + QStringLiteral("/data/calllog2.db"))) {
        QDir().mkpath(home);
        out << "generating the large database in " << home << " ...\n" << Qt::flush;
        QProcess generator;
        generator.setProcessChannelMode(QProcess::ForwardedChannels);
        generator.start(binDir + QStringLiteral("/bench_db_makelarge"), {home});
        if (!generator.waitForFinished(-1) || generator.exitCode() != 0) {
            out << "bench_app_startup: bench_db_makelarge failed\n";
            return 1;
        }
    }
    // A process of its own, so the figures hold the start-up alone.
    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--measure"), home});
    run.waitForFinished(-1);
    return run.exitCode();
}
