/*
 * Tests IncomingSms against two sources: a dummy phone folder behind a real PhoneSlot, and a SOAP
 * gateway served by a simulator thread. Each test gets a fresh database with two customers. It
 * feeds messages in, then checks four things: the SmsRecordTable rows, the phone's inbox files,
 * the shared EngineState counter, and what the RecordingSink got. An SQLite trigger that aborts
 * every insert forces store failures. This lets tests check that unstored messages stay on the
 * phone, or in the incoming spool file, until a later drain or receive succeeds. Two data-driven
 * tests call the static storedTime and storedText helpers directly.
 */
#include "DummyPhoneFolder.h"
#include "EngineTestDatabase.h"
#include "RecordingSink.h"
#include "SimulatorThread.h"
#include "engine/EngineState.h"
#include "engine/IncomingSms.h"
#include "engine/IncomingSpool.h"
#include "engine/SmsRecordStore.h"
#include "engine/SoapSmsGateway.h"
#include "net/HttpTransport.h"
#include "net/SmsService.h"
#include "phone/GammuPhoneLibrary.h"
#include "phone/PhoneSlot.h"

#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

class TestIncomingSms : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void phoneMessagesAreStoredMatchedAndDeleted();
    void unwantedMessagesAreDeletedUnstored_data();
    void unwantedMessagesAreDeletedUnstored();
    void messageThatCannotBeStoredStaysOnThePhone();
    void gatewayMessagesAreStoredLastFirstAndAnnounced();
    void gatewayFailureStoresNothing();
    void gatewayMessagesTheDatabaseRefusesWaitInTheSpool();
    void phoneAnnouncesAnUnstoredMessageAgain();
    void storedTime_data();
    void storedTime();
    void storedText_data();
    void storedText();

private:
    // folder is declared before modem, so it is built first and destroyed after the slot that
    // reads it.
    struct Phone
    {
        // The default factory is the plain Gammu one; phoneAnnouncesAnUnstoredMessageAgain passes
        // a lambda that returns a library polling every 50 ms.
        explicit Phone(PhoneLibraryFactory factory = PhoneSlot::gammuFactory())
            : modem(1, std::move(factory))
        {}
        // Tests fill the folder before calling this, and call drain only after it has returned.
        void connect()
        {
            modem.startConnection(folder.params());
            modem.waitForWorker();
        }
        DummyPhoneFolder folder;
        PhoneSlot modem;
    };

    // A new SmsRecordStore is built on each call, so every drain sees the database as it is then,
    // with or without the refusing trigger. The device path passed here is what the stored rows
    // and the sink get as the device name.
    int drain(Phone& phone)
    {
        SmsRecordStore store(m_db->db());
        return IncomingSms(store, m_state, m_sink).drainPhone(phone.modem, QStringLiteral("/dev/ttyACM0"));
    }
    // Works like drain, but takes messages from the gateway and spools them under the database's
    // home path.
    int receive(SmsGateway& gateway)
    {
        SmsRecordStore store(m_db->db());
        return IncomingSms(store, m_state, m_sink).receiveFromGateway(gateway, spool());
    }
    // Builds a new IncomingSpool on the same path each time, so tests can check whether the spool
    // file exists after a receive.
    IncomingSpool spool() const { return IncomingSpool(IncomingSpool::pathIn(m_db->homePath())); }
    // Builds the same gateway that two tests construct inline: the simulator's WSDL URL, account
    // "shop" and the simulator's password digest.
    std::unique_ptr<SoapSmsGateway> gateway()
    {
        GatewaySimulator& sim = m_sim.simulator();
        return std::make_unique<SoapSmsGateway>(
                SmsService::create(true, m_sim.baseUrl() + QStringLiteral("/smsservice/Service.asmx?WSDL")),
                QStringLiteral("shop"), sim.passwordDigest(QStringLiteral("sms"), QStringLiteral("shop")));
    }
    // Creates or drops one trigger named refuse, which aborts every insert into SmsRecordTable. A
    // second true call before a false call (or a false call with no trigger) makes the exec fail
    // and the QVERIFY report it.
    void refuseInserts(bool refuse)
    {
        QSqlQuery q(m_db->db());
        QVERIFY(q.exec(refuse ? QStringLiteral("create trigger refuse before insert on SmsRecordTable "
                                               "begin select raise(abort, 'disk full'); end")
                              : QStringLiteral("drop trigger refuse")));
    }
    // Each row holds six columns in smsIndex order, and tests index them by position: 0 number, 1
    // name, 2 content, 3 status, 4 device, 5 stored time.
    QList<QStringList> storedRows() const
    {
        QList<QStringList> rows;
        QSqlQuery q(m_db->db());
        q.exec(QStringLiteral(
                "select PhoneNumber, Name, SmsContent, Status, CommName, SmsTime from SmsRecordTable "
                "order by smsIndex"));
        while (q.next())
            rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                         q.value(3).toString(), q.value(4).toString(), q.value(5).toString()});
        return rows;
    }

    SimulatorThread m_sim;
    std::unique_ptr<EngineTestDatabase> m_db;
    EngineState m_state;
    RecordingSink m_sink;
    // Phone messages carry this time. The phone test checks that the sink shows it while the row
    // holds another time.
    const QDateTime m_sent{QDate(2024, 3, 5), QTime(8, 7, 6)};
};

void TestIncomingSms::initTestCase()
{
    // A zero return fails the whole test case before any test runs.
    QVERIFY(m_sim.start() != 0);
}

void TestIncomingSms::init()
{
    // Customer 1 is stored without a country prefix and customer 2 with "+86". The gateway test
    // uses this to show that matching compares the number with its prefix kept.
    m_db = std::make_unique<EngineTestDatabase>();
    m_db->addCustomer(1, QStringLiteral("张三"), QStringLiteral("13912345678"));
    m_db->addCustomer(2, QStringLiteral("李四"), QStringLiteral("+8613800138000"));
    // The sink, the counter and the simulator are reset so counts and queued gateway messages from
    // one test never reach the next.
    m_sink = RecordingSink();
    m_state.received = 0;
    m_sim.simulator().reset();
}

void TestIncomingSms::cleanup()
{
    m_db.reset();
}

void TestIncomingSms::phoneMessagesAreStoredMatchedAndDeleted()
{
    Phone phone;
    // The text has both a line feed and a carriage return. storedText turns "\n" into "~" and "\r"
    // into a blank, so "A\nB\r你好" is stored as "A~B 你好".
    phone.folder.putInbox(1, QStringLiteral("+8613912345678"), QStringLiteral("A\nB\r你好"), m_sent);
    // No customer has this number, so its Name column stays empty.
    phone.folder.putInbox(2, QStringLiteral("10086"), QStringLiteral("余额"), m_sent.addSecs(60));
    phone.connect();

    QCOMPARE(drain(phone), 2);
    const QList<QStringList> rows = storedRows();
    QCOMPARE(rows.size(), 2);
    // The "+86" goes before the number is stored and matched.
    QCOMPARE(rows[0].mid(0, 5),
             (QStringList{QStringLiteral("13912345678"), QStringLiteral("张三"), QStringLiteral("A~B 你好"),
                          QStringLiteral("接收"), QStringLiteral("/dev/ttyACM0")}));
    QCOMPARE(rows[1][1], QString());
    // Each stored message is deleted from the phone, leaving the inbox folder empty.
    QVERIFY(phone.folder.inboxFiles().isEmpty());
    QCOMPARE(m_state.received.load(), 2);
    QCOMPARE(m_sink.incoming.size(), 2);
    // The list shows the message's own time; the row holds the time it was stored.
    QCOMPARE(m_sink.incoming[0].dateTime, QStringLiteral("2024-03-05 08:07:06"));
    QCOMPARE(m_sink.incoming[0].device, QStringLiteral("/dev/ttyACM0"));
    QVERIFY(rows[0][5] != QStringLiteral("2024-03-05 08:07:06"));
    // With the inbox empty, a second drain stores nothing and returns 0.
    QCOMPARE(drain(phone), 0);
}

void TestIncomingSms::unwantedMessagesAreDeletedUnstored_data()
{
    // Each row gives a PDU type and a coding that IncomingSms drops: the message is deleted from
    // the phone and never stored or counted.
    QTest::addColumn<QString>("pdu");
    QTest::addColumn<QString>("coding");
    QTest::newRow("status report") << QStringLiteral("Status_Report")
                                   << QStringLiteral("Unicode_No_Compression");
    QTest::newRow("8-bit data") << QStringLiteral("Deliver") << QStringLiteral("8bit");
}

void TestIncomingSms::unwantedMessagesAreDeletedUnstored()
{
    QFETCH(QString, pdu);
    QFETCH(QString, coding);
    Phone phone;
    phone.folder.putInbox(1, QStringLiteral("10086"), QStringLiteral("x"), m_sent, pdu, coding);
    phone.connect();
    // drain counts only stored messages, so a deleted but unstored one adds nothing.
    QCOMPARE(drain(phone), 0);
    QVERIFY(storedRows().isEmpty());
    QVERIFY(phone.folder.inboxFiles().isEmpty());
    QCOMPARE(m_state.received.load(), 0);
}

void TestIncomingSms::messageThatCannotBeStoredStaysOnThePhone()
{
    // Same trigger as refuseInserts. q is kept so the same query can drop it later.
    QSqlQuery q(m_db->db());
    QVERIFY(q.exec(QStringLiteral("create trigger refuse before insert on SmsRecordTable "
                                  "begin select raise(abort, 'disk full'); end")));
    Phone phone;
    phone.folder.putInbox(1, QStringLiteral("13912345678"), QStringLiteral("重要"), m_sent);
    phone.connect();
    QCOMPARE(drain(phone), 0);
    // The message stays as inbox file "1", named after the location it was put in.
    QCOMPARE(phone.folder.inboxFiles(), QStringList{QStringLiteral("1")});
    QCOMPARE(m_state.received.load(), 0);
    QVERIFY(m_sink.incoming.isEmpty());

    // Read again at the next drain, once storing works.
    QVERIFY(q.exec(QStringLiteral("drop trigger refuse")));
    // The message left on the phone is stored and deleted once inserts work again.
    QCOMPARE(drain(phone), 1);
    QCOMPARE(storedRows().size(), 1);
    QVERIFY(phone.folder.inboxFiles().isEmpty());
}

void TestIncomingSms::gatewayMessagesAreStoredLastFirstAndAnnounced()
{
    GatewaySimulator& sim = m_sim.simulator();
    sim.addAccount(QStringLiteral("sms"), QStringLiteral("shop"), QStringLiteral("pw"), 100);
    // m1 is queued before m2, yet row 0 holds m2, because the gateway hands them back last first
    // and they are stored in that order.
    sim.queueIncoming(QStringLiteral("shop"), QStringLiteral("+8613800138000"), QStringLiteral("m1"),
                      QStringLiteral("2024-03-05 08:00:00"));
    sim.queueIncoming(QStringLiteral("shop"), QStringLiteral("13912345678"), QStringLiteral("m2"),
                      QStringLiteral("2024-03-05 08:01:00"));
    SoapSmsGateway gateway(
            SmsService::create(true, m_sim.baseUrl() + QStringLiteral("/smsservice/Service.asmx?WSDL")),
            QStringLiteral("shop"), sim.passwordDigest(QStringLiteral("sms"), QStringLiteral("shop")));
    SmsRecordStore store(m_db->db());
    // Returns the number of gateway messages stored in this receive.
    QCOMPARE(receive(gateway), 2);

    const QList<QStringList> rows = storedRows();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].mid(0, 4), (QStringList{QStringLiteral("13912345678"), QStringLiteral("张三"),
                                             QStringLiteral("m2"), QStringLiteral("接收")}));
    // Stored and matched with its "+86", listed without it.
    QCOMPARE(rows[1][0], QStringLiteral("+8613800138000"));
    QCOMPARE(rows[1][1], QStringLiteral("李四"));
    // Unlike phone messages, a gateway row keeps the gateway's receive time rather than the time
    // it was stored.
    QCOMPARE(rows[1][5], QStringLiteral("2024-03-05 08:00:00"));
    QCOMPARE(m_sink.incoming[1].number, QStringLiteral("13800138000"));
    QCOMPARE(m_sink.incoming[1].device, QStringLiteral("短信网关"));
    QCOMPARE(m_state.received.load(), 2);
    // One notification covers the whole receive and gives the count of stored messages.
    QCOMPARE(m_sink.notifications.size(), 1);
    QVERIFY(m_sink.notifications.first().startsWith(QStringLiteral("接收时间: ")));
    QVERIFY(m_sink.notifications.first().endsWith(
            QStringLiteral("\r接收到2条短信，请到今日短信或短信记录查询里查看！")));
}

void TestIncomingSms::gatewayFailureStoresNothing()
{
    GatewaySimulator& sim = m_sim.simulator();
    sim.addAccount(QStringLiteral("sms"), QStringLiteral("shop"), QStringLiteral("pw"), 100);
    sim.queueIncoming(QStringLiteral("shop"), QStringLiteral("13912345678"), QStringLiteral("m"),
                      QStringLiteral("2024-03-05 08:00:00"));
    // GetRecvSMS answers with a SOAP fault, so the queued message is never taken.
    sim.injectFault(QStringLiteral("GetRecvSMS"), GatewaySimulator::Fault::SoapFault, -1);
    SoapSmsGateway gateway(
            SmsService::create(true, m_sim.baseUrl() + QStringLiteral("/smsservice/Service.asmx?WSDL")),
            QStringLiteral("shop"), sim.passwordDigest(QStringLiteral("sms"), QStringLiteral("shop")));
    QCOMPARE(receive(gateway), 0);
    QVERIFY(storedRows().isEmpty());
    QVERIFY(m_sink.notifications.isEmpty());
}

void TestIncomingSms::gatewayMessagesTheDatabaseRefusesWaitInTheSpool()
{
    GatewaySimulator& sim = m_sim.simulator();
    sim.addAccount(QStringLiteral("sms"), QStringLiteral("shop"), QStringLiteral("pw"), 100);
    // A newline, a tab, quotes and a backslash show that the spool keeps the text unchanged.
    // Gateway text is stored as received, line feed included, unlike phone text.
    const QString awkward = QStringLiteral("第一行\n\t第二行 \"引号\" \\");
    sim.queueIncoming(QStringLiteral("shop"), QStringLiteral("13912345678"), awkward,
                      QStringLiteral("2026/12/1 8:05:06"));
    sim.queueIncoming(QStringLiteral("shop"), QStringLiteral("13800000000"), QStringLiteral("m2"),
                      QStringLiteral("2026-12-01T08:06:00"));
    // One gateway object is reused for every receive in this test.
    const auto shop = gateway();
    refuseInserts(true);
    QCOMPARE(receive(*shop), 0);
    QVERIFY(storedRows().isEmpty());
    QCOMPARE(m_state.received.load(), 0);
    QVERIFY(m_sink.incoming.isEmpty());
    QVERIFY(m_sink.notifications.isEmpty());
    // The refused messages were taken from the gateway and now wait in the spool file.
    QVERIFY(QFile::exists(spool().path()));
    // Still refused: the messages keep waiting, none twice.
    QCOMPARE(receive(*shop), 0);

    refuseInserts(false);
    // The new message arrives after the spooled two, so this receive stores 2 spooled plus 1 new,
    // returning 3.
    sim.queueIncoming(QStringLiteral("shop"), QStringLiteral("13700000000"), QStringLiteral("m3"),
                      QStringLiteral("2026-12-01 08:07:00"));
    QCOMPARE(receive(*shop), 3);
    const QList<QStringList> rows = storedRows();
    QCOMPARE(rows.size(), 3);
    // The spool keeps the order they were taken in (last first), before the new one.
    QCOMPARE(rows[0][2], QStringLiteral("m2"));
    QCOMPARE(rows[1][2], awkward);
    QCOMPARE(rows[1][1], QStringLiteral("张三"));
    QCOMPARE(rows[1][5], QStringLiteral("2026-12-01 08:05:06"));
    QCOMPARE(rows[2][2], QStringLiteral("m3"));
    QCOMPARE(m_state.received.load(), 3);
    // The spooled and new messages are announced together in a single notification with the total
    // of 3.
    QCOMPARE(m_sink.notifications.size(), 1);
    QVERIFY(m_sink.notifications.first().contains(QStringLiteral("接收到3条短信")));
    // The spool file is removed once all it held has been stored.
    QVERIFY(!QFile::exists(spool().path()));
    // Nothing is stored twice: the gateway queue and the spool are both empty now.
    QCOMPARE(receive(*shop), 0);
    QCOMPARE(storedRows().size(), 3);
}

void TestIncomingSms::phoneAnnouncesAnUnstoredMessageAgain()
{
    // A phone polled often, so the test need not wait long for the next poll.
    Phone phone([] {
        auto library = std::make_unique<GammuPhoneLibrary>();
        library->setPollInterval(50);
        return library;
    });
    phone.folder.putInbox(1, QStringLiteral("13912345678"), QStringLiteral("重要"), m_sent);
    // The spy is attached before connect so the first announcement cannot be missed.
    QSignalSpy announced(&phone.modem, &PhoneSlot::messagesWaiting);
    phone.connect();
    QTRY_VERIFY(!announced.isEmpty());
    // From here the message cannot be stored, so drain leaves it on the phone. The spy is then
    // cleared so only later announcements count.
    refuseInserts(true);
    QCOMPARE(drain(phone), 0);
    announced.clear();
    // No new message comes; the one left is announced again all the same.
    QTRY_VERIFY_WITH_TIMEOUT(!announced.isEmpty(), 3000);
    refuseInserts(false);
    // The announced message is stored and removed once inserts work again.
    QCOMPARE(drain(phone), 1);
    QVERIFY(phone.folder.inboxFiles().isEmpty());
}

void TestIncomingSms::storedTime_data()
{
    QTest::addColumn<QString>("recvtime");
    QTest::addColumn<QString>("stored");
    // Must stay equal to the receipt built in storedTime, written as "yyyy-MM-dd HH:mm:ss". Every
    // row whose time cannot be read expects this fallback.
    const QString receipt = QStringLiteral("2026-12-13 04:00:00");
    QTest::newRow("database form") << QStringLiteral("2026-12-01 08:05:06")
                                   << QStringLiteral("2026-12-01 08:05:06");
    QTest::newRow("slashes, no zeros")
            << QStringLiteral("2026/12/1 8:05:06") << QStringLiteral("2026-12-01 08:05:06");
    QTest::newRow("ISO with T") << QStringLiteral("2026-12-01T08:05:06")
                                << QStringLiteral("2026-12-01 08:05:06");
    QTest::newRow("fractions") << QStringLiteral("2026-12-01T08:05:06.250")
                               << QStringLiteral("2026-12-01 08:05:06");
    QTest::newRow("no seconds") << QStringLiteral("2026/12/01 08:05")
                                << QStringLiteral("2026-12-01 08:05:00");
    QTest::newRow("date only") << QStringLiteral("2026-12-01") << QStringLiteral("2026-12-01 00:00:00");
    QTest::newRow("fourteen digits") << QStringLiteral("20261201080506")
                                     << QStringLiteral("2026-12-01 08:05:06");
    // Leading and trailing blanks are trimmed before the time is read.
    QTest::newRow("blanks around") << QStringLiteral(" 2026-12-01 08:05:06 ")
                                   << QStringLiteral("2026-12-01 08:05:06");
    QTest::newRow("empty") << QString() << receipt;
    QTest::newRow("words") << QStringLiteral("yesterday") << receipt;
    // A date or time that does not exist, such as 30 February or hour 25, falls back to the
    // receipt time like an unreadable one.
    QTest::newRow("no such day") << QStringLiteral("2026-02-30 08:00:00") << receipt;
    QTest::newRow("no such hour") << QStringLiteral("2026-12-01 25:00:00") << receipt;
}

void TestIncomingSms::storedTime()
{
    QFETCH(QString, recvtime);
    QFETCH(QString, stored);
    const QDateTime receipt(QDate(2026, 12, 13), QTime(4, 0));
    // storedTime returns the gateway time as "yyyy-MM-dd HH:mm:ss", or the receipt time in that
    // form when the text gives no valid date.
    QCOMPARE(IncomingSms::storedTime(recvtime, receipt), stored);
}

void TestIncomingSms::storedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    QTest::newRow("line feed") << QStringLiteral("A\nB") << QStringLiteral("A~B");
    // "\r" becomes a blank and "\n" becomes "~", so CR LF gives " ~".
    QTest::newRow("CR LF") << QStringLiteral("A\r\nB") << QStringLiteral("A ~B");
    QTest::newRow("plain") << QStringLiteral("你好") << QStringLiteral("你好");
}

void TestIncomingSms::storedText()
{
    QFETCH(QString, text);
    QFETCH(QString, stored);
    QCOMPARE(IncomingSms::storedText(text), stored);
}

QTEST_GUILESS_MAIN(TestIncomingSms)
#include "tst_incomingsms.moc"
