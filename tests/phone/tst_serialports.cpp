/*
 * Checks that SerialPorts lists the phone-like device files of a folder in a fixed order, and that
 * it turns stored COMn: names into device paths.
 */
#include "phone/SerialPorts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestSerialPorts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listsPhonePortsInOrder()
    {
        QTemporaryDir dev;
        // tty0 and null are created but must be left out. USB ports come first, then ACM, ttyS and
        // rfcomm, and numbers sort by value, so ttyS2 precedes ttyS10.
        for (const char* name :
             {"ttyS10", "ttyS2", "ttyUSB1", "ttyUSB0", "rfcomm0", "ttyACM0", "tty0", "null"}) {
            QFile f(dev.filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const QDir d(dev.path());
        QCOMPARE(SerialPorts::available(dev.path()),
                 (QStringList{d.filePath(u"ttyUSB0"_s), d.filePath(u"ttyUSB1"_s), d.filePath(u"ttyACM0"_s),
                              d.filePath(u"ttyS2"_s), d.filePath(u"ttyS10"_s), d.filePath(u"rfcomm0"_s)}));
    }

    void storedComPorts_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("device");
        // COMn: becomes ttyS with n minus one, so com10: gives ttyS9, and upper-case COM works
        // too. com0:, a name without the colon and a device path come back unchanged.
        QTest::newRow("com1") << "com1:"
                              << "/dev/ttyS0";
        QTest::newRow("upper case") << "COM3:"
                                    << "/dev/ttyS2";
        QTest::newRow("com10") << "com10:"
                               << "/dev/ttyS9";
        QTest::newRow("com0") << "com0:"
                              << "com0:";
        QTest::newRow("without colon") << "com2"
                                       << "com2";
        QTest::newRow("device path") << "/dev/ttyACM0"
                                     << "/dev/ttyACM0";
    }

    void storedComPorts()
    {
        QFETCH(QString, port);
        QFETCH(QString, device);
        QCOMPARE(SerialPorts::devicePath(port), device);
    }
};

QTEST_GUILESS_MAIN(TestSerialPorts)
#include "tst_serialports.moc"
