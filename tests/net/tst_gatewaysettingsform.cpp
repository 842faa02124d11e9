/*
 * Tests the gateway settings form. load() turns GatewaySettings into editable Rows for gateway 1
 * or 2. save() checks the Rows, writes trimmed values to SysParams rows and updates
 * GatewaySettings::current(). Each test gets a fresh temporary home with a conf.ini naming a
 * default host, opens the program database there, and lets ensureAndRead create any missing rows
 * before making the result current. The password field holds a digest: a newly typed password is
 * saved as its digest, while a digest shown by load() is saved unchanged. The SMS suffix is stored
 * in brackets and shown without them.
 */
#include "TestHome.h"
#include "core/AppConfig.h"
#include "db/ProgramDatabase.h"
#include "db/SysParams.h"
#include "net/GatewaySettings.h"
#include "net/GatewaySettingsForm.h"
#include "net/PasswordDigest.h"
#include "util/IniFile.h"

#include <QSqlDatabase>
#include <QTest>

using namespace Qt::StringLiterals;

class TestGatewaySettingsForm : public QObject
{
    Q_OBJECT

private:
    // Recreated in init and destroyed in cleanup, after the database connection is gone, so no
    // test sees another's files.
    std::unique_ptr<TestHome> m_home;
    QSqlDatabase m_db;

    QString row(int type) { return SysParams::value(m_db, type, u"<missing>"_s); }
    // Fields in Rows order: user name, password, suffix, address, then the mobile and fixed-line
    // billing lengths, 70 and 58, which equal the defaults the loading test expects.
    GatewaySettingsForm::Rows filled()
    {
        return {u"demo"_s, u"secret"_s, u"ABC"_s, u"http://gw.example/smsservice/Service.asmx?WSDL"_s,
                70,        58};
    }

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<TestHome>();
        // The default host is the base from which both gateways' default addresses are derived.
        m_home->writeFile(u"conf.ini"_s, "[network]\ndefaultHost=http://gw.example:8080\n");
        AppConfig::current().load(IniFile(m_home->filePath(u"conf.ini"_s)));
        QString error;
        // The connection name "form" is the one cleanup removes.
        m_db = ProgramDatabase::open(m_home->path(), u"form"_s, &error);
        QVERIFY2(m_db.isOpen(), qPrintable(error));
        // Returns no settings on failure, with the reason in error.
        const auto settings = GatewaySettings::ensureAndRead(m_db, &error);
        QVERIFY2(settings, qPrintable(error));
        GatewaySettings::setCurrent(*settings);
    }
    void cleanup()
    {
        // Close and drop the handle before removeDatabase, since removing a connection that is
        // still referenced leaves it in use.
        m_db.close();
        m_db = {};
        QSqlDatabase::removeDatabase(u"form"_s);
        m_home.reset();
    }

    void loadingCreatesMissingRows();
    void checks_data();
    void checks();
    void newPasswordIsStoredAsDigestOnly();
    void shownDigestIsNotHashedAgain();
    void suffixInBrackets();
    void blanksAreSavedTrimmed();
    void gatewayTwoWritesItsOwnRows();
};

void TestGatewaySettingsForm::loadingCreatesMissingRows()
{
    const GatewaySettings s = GatewaySettings::current();
    // Each default address is the configured host plus a fixed service path that differs per
    // gateway.
    QCOMPARE(s.gateway1.address, u"http://gw.example:8080/smsservice/Service.asmx?WSDL"_s);
    QCOMPARE(s.gateway2.address, u"http://gw.example:8080/interface/Service.asmx?WSDL"_s);
    QCOMPARE(s.gateway1.userName, QString());
    QCOMPARE(s.mobileBillingLength, 70);
    QCOMPARE(s.fixedLineBillingLength, 58);
    // Missing rows are created: the password row as empty text, and the billing length as the text
    // "58".
    QCOMPARE(row(SysParams::SmsServicePassword), QString());
    QCOMPARE(row(SysParams::FixedLineBillingLength), u"58"_s);

    // load() copies the stored address as is and shows an empty suffix while none is stored.
    const GatewaySettingsForm::Rows shown = GatewaySettingsForm(1).load(s);
    QCOMPARE(shown.address, s.gateway1.address);
    QCOMPARE(shown.smsSuffix, QString());
}

void TestGatewaySettingsForm::checks_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("message");
    // Checks run account, then password, then address, and only the first failure is reported.
    // Passwords may have at most 31 characters, so 32 and 39 fail. Blank but non-empty fields pass
    // the check.
    QTest::newRow("all empty: account first") << ""
                                              << ""
                                              << "" << u"帐号不能为空"_s;
    QTest::newRow("password") << "demo"
                              << ""
                              << "" << u"密码不能为空"_s;
    QTest::newRow("address") << "demo"
                             << "pw"
                             << "" << u"服务器地址不能为空"_s;
    QTest::newRow("password of 32 characters")
            << "demo" << QString(32, u'x') << "http://gw" << u"密码不能超过31个字符"_s;
    QTest::newRow("password of 39 characters")
            << "demo" << QString(39, u'x') << "http://gw" << u"密码不能超过31个字符"_s;
    QTest::newRow("password of 31 characters") << "demo" << QString(31, u'x') << "http://gw" << u"保存成功"_s;
    QTest::newRow("blanks are not empty") << " "
                                          << " "
                                          << " " << u"保存成功"_s;
}

void TestGatewaySettingsForm::checks()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, address);
    QFETCH(QString, message);
    GatewaySettingsForm::Rows rows = filled();
    rows.userName = user;
    rows.password = password;
    rows.address = address;
    const GatewaySettingsForm::Outcome outcome = GatewaySettingsForm(1).save(m_db, rows);
    QCOMPARE(outcome.message, message);
    // saved is true exactly when the message is the success text.
    QCOMPARE(outcome.saved, message == u"保存成功"_s);
    if (!outcome.saved) {
        // Nothing is written before every check passes.
        QCOMPARE(row(SysParams::SmsSuffix), QString());
        QCOMPARE(row(SysParams::SmsServiceUser), QString());
    }
}

void TestGatewaySettingsForm::newPasswordIsStoredAsDigestOnly()
{
    GatewaySettingsForm::Rows rows = filled();
    // Trimmed before hashing, so the stored digest is that of "secret".
    rows.password = u" secret "_s;
    rows.phoneLength = 67;
    rows.telLength = 55;
    QVERIFY(GatewaySettingsForm(1).save(m_db, rows).saved);

    const QString digest = PasswordDigest::of(u"secret"_s);
    QCOMPARE(row(SysParams::SmsServicePassword), digest);
    QCOMPARE(row(SysParams::SmsServiceUser), u"demo"_s);
    QCOMPARE(row(SysParams::SmsServiceAddress), rows.address);
    QCOMPARE(row(SysParams::MobileBillingLength), u"67"_s);
    QCOMPARE(row(SysParams::FixedLineBillingLength), u"55"_s);
    const GatewaySettings s = GatewaySettings::current();
    QCOMPARE(s.gateway1.passwordDigest, digest);
    QCOMPARE(s.gateway1.userName, u"demo"_s);
    QCOMPARE(s.mobileBillingLength, 67);
    QCOMPARE(s.fixedLineBillingLength, 55);
    // The next opening shows the digest, and the rows agree with the program's copy.
    QCOMPARE(GatewaySettingsForm(1).load(s).password, digest);
    // A fresh read from the database matches the in-memory settings, so the two copies stay in
    // sync.
    QCOMPARE(GatewaySettings::read(m_db).gateway1.passwordDigest, digest);
}

void TestGatewaySettingsForm::shownDigestIsNotHashedAgain()
{
    GatewaySettingsForm::Rows rows = filled();
    QVERIFY(GatewaySettingsForm(1).save(m_db, rows).saved);
    const QString digest = PasswordDigest::of(u"secret"_s);

    // Saving what load() showed must keep the same digest instead of hashing the digest a second
    // time.
    rows = GatewaySettingsForm(1).load(GatewaySettings::current());
    QCOMPARE(rows.password, digest);
    QVERIFY(GatewaySettingsForm(1).save(m_db, rows).saved);
    QCOMPARE(row(SysParams::SmsServicePassword), digest);
    QCOMPARE(GatewaySettings::current().gateway1.passwordDigest, digest);
}

void TestGatewaySettingsForm::suffixInBrackets()
{
    GatewaySettingsForm::Rows rows = filled();
    QVERIFY(GatewaySettingsForm(1).save(m_db, rows).saved);
    // Stored as "[ABC]"; load() strips the brackets, and the suffix is shared, so gateway 2's form
    // shows it as well.
    QCOMPARE(row(SysParams::SmsSuffix), u"[ABC]"_s);
    QCOMPARE(GatewaySettings::current().smsSuffix, u"[ABC]"_s);
    QCOMPARE(GatewaySettingsForm(2).load(GatewaySettings::current()).smsSuffix, u"ABC"_s);

    // An empty suffix is stored empty, not as a pair of brackets.
    rows.smsSuffix.clear();
    QVERIFY(GatewaySettingsForm(1).save(m_db, rows).saved);
    QCOMPARE(row(SysParams::SmsSuffix), QString());
    QCOMPARE(GatewaySettings::current().smsSuffix, QString());
}

void TestGatewaySettingsForm::blanksAreSavedTrimmed()
{
    GatewaySettingsForm::Rows rows = filled();
    rows.userName = u"  demo  "_s;
    rows.smsSuffix = u"   "_s;
    // Blank input passes the checks but is trimmed to empty on save, so gateway 1 ends up
    // incomplete.
    rows.address = u"  "_s;
    QVERIFY(GatewaySettingsForm(1).save(m_db, rows).saved);
    QCOMPARE(row(SysParams::SmsServiceUser), u"demo"_s);
    QCOMPARE(row(SysParams::SmsServiceAddress), QString());
    QCOMPARE(row(SysParams::SmsSuffix), QString());
    QVERIFY(!GatewaySettings::current().gateway1.complete());
}

void TestGatewaySettingsForm::gatewayTwoWritesItsOwnRows()
{
    // The default address is kept to show that saving gateway 2 leaves every gateway 1 row as it
    // was.
    const QString gateway1Address = row(SysParams::SmsServiceAddress);
    GatewaySettingsForm::Rows rows = filled();
    rows.userName = u"tele"_s;
    rows.address = u"http://tele.example/interface/Service.asmx?WSDL"_s;
    QVERIFY(GatewaySettingsForm(2).save(m_db, rows).saved);
    QCOMPARE(row(SysParams::TeleServiceUser), u"tele"_s);
    QCOMPARE(row(SysParams::TeleServicePassword), PasswordDigest::of(u"secret"_s));
    QCOMPARE(row(SysParams::TeleServiceAddress), rows.address);
    QCOMPARE(row(SysParams::SmsServiceUser), QString());
    QCOMPARE(row(SysParams::SmsServiceAddress), gateway1Address);
    const GatewaySettings s = GatewaySettings::current();
    QCOMPARE(s.gateway2.userName, u"tele"_s);
    // Gateway 2 now has a user, a digest and an address, while gateway 1 still has no user.
    QVERIFY(s.gateway2.complete());
    QVERIFY(!s.gateway1.complete());
}

QTEST_GUILESS_MAIN(TestGatewaySettingsForm)
#include "tst_gatewaysettingsform.moc"
