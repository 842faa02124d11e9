#include "targets/FuzzTargets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace Qt::StringLiterals;

using Target = QString (*)(const uint8_t*, size_t);
Q_DECLARE_METATYPE(Target)

// Every seed and every finding the fuzzers saved, through the same harness functions the
// fuzzers run: a fault they once found stays mended. A finding whose name starts with
// "open-" is a fault not mended yet: it is expected to fail, and once mended it fails
// the test as an unexpected pass until the "open-" is dropped from its name.
class TestFuzzRegressions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void savedInputs_data();
    void savedInputs();
};

void TestFuzzRegressions::savedInputs_data()
{
    QTest::addColumn<Target>("target");
    QTest::addColumn<QString>("path");

    const QDir fuzzDir(qEnvironmentVariable("VELMORA_SOURCE_DIR") + u"/fuzz"_s);
    const QList<std::pair<QString, Target>> harnesses{
            {u"scramble"_s, &FuzzTargets::scramble},
            {u"ini"_s, &FuzzTargets::ini},
            {u"soap-reply"_s, &FuzzTargets::soapReply},
    };
    for (const auto& [name, target] : harnesses) {
        int inputs = 0;
        for (const QString& kind : {u"corpus"_s, u"regressions"_s}) {
            const QDir dir(fuzzDir.filePath(kind + u'/' + name));
            for (const QString& file : dir.entryList(QDir::Files, QDir::Name)) {
                const QString row = name + u'/' + kind + u'/' + file;
                QTest::newRow(qPrintable(row)) << target << dir.filePath(file);
                ++inputs;
            }
        }
        if (inputs == 0)
            qFatal("no saved inputs for the %s harness in %s", qPrintable(name), qPrintable(fuzzDir.path()));
    }
}

void TestFuzzRegressions::savedInputs()
{
    QFETCH(Target, target);
    QFETCH(QString, path);

    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    const QByteArray input = file.readAll();
    const QString complaint =
            target(reinterpret_cast<const uint8_t*>(input.constData()), static_cast<size_t>(input.size()));
    if (QFileInfo(path).fileName().startsWith(u"open-"_s))
        QEXPECT_FAIL("", "a known fault, not mended yet", Continue);
    QVERIFY2(complaint.isEmpty(), qPrintable(complaint));
}

QTEST_GUILESS_MAIN(TestFuzzRegressions)
#include "tst_fuzzregressions.moc"
