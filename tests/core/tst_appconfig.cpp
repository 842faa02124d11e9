/*
 * Checks how AppConfig reads conf.ini through IniFile. It covers built-in defaults when the file
 * is absent, unreadable, oversized or garbage, the accepted ranges of stored numbers, section and
 * key names in any case, unscrambling of the productInfo values, and how the gateway host is
 * normalised. Each test writes a file into a fresh TestHome, loads it into a new AppConfig and
 * compares values, rejectedKeys or problem. Data-driven slots name the value to check by a string
 * that read() maps to an accessor. The last test runs the command-line program to see the same
 * reading there.
 */
#include "CliRun.h"
#include "TestHome.h"
#include "core/AppConfig.h"
#include "util/IniFile.h"
#include "util/Scramble.h"
#include "util/ScrambleKeys.h"

#include <QFile>
#include <QTest>

// Each slot ending in _data fills the table Qt Test feeds, one row per run, to the slot of the
// same name without that suffix.
class TestAppConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultsWithoutConfFile_data();
    void defaultsWithoutConfFile();
    void storedValuesAndRanges_data();
    void storedValuesAndRanges();
    void productValuesAreUnscrambled_data();
    void productValuesAreUnscrambled();
    void productValueWithoutHexSeedFallsBackAlone();
    void garbageFileYieldsDefaultsAndStaysUntouched();
    void unreadableFileYieldsDefaults();
    void oversizedFileYieldsDefaultsAndAProblem();
    void gatewayHost_data();
    void gatewayHost();
    void cliReportsAnUnusableConfOnceAndLeavesIt();

private:
    static QVariant read(const AppConfig& config, const QString& key);
};

// Keys mostly match the names stored in conf.ini; updateaddr, pw and defaultHost read
// updateAddress, rememberedPassword and networkDefaultHost.
QVariant TestAppConfig::read(const AppConfig& config, const QString& key)
{
    // Built once on first use; each lambda wraps one accessor in a QVariant so values of different
    // types compare against the expected column.
    static const QHash<QString, std::function<QVariant(const AppConfig&)>> accessors = {
            {QStringLiteral("productName"), [](const AppConfig& c) { return QVariant(c.productName()); }},
            {QStringLiteral("companyName"), [](const AppConfig& c) { return QVariant(c.companyName()); }},
            {QStringLiteral("companyWeb"), [](const AppConfig& c) { return QVariant(c.companyWeb()); }},
            {QStringLiteral("copyright"), [](const AppConfig& c) { return QVariant(c.copyright()); }},
            {QStringLiteral("updateaddr"), [](const AppConfig& c) { return QVariant(c.updateAddress()); }},
            {QStringLiteral("SkinIndex"), [](const AppConfig& c) { return QVariant(c.skinIndex()); }},
            {QStringLiteral("pwflag"), [](const AppConfig& c) { return QVariant(c.pwflag()); }},
            {QStringLiteral("HideCompanyflag"), [](const AppConfig& c) { return QVariant(c.hideCompany()); }},
            {QStringLiteral("AutoLogin"), [](const AppConfig& c) { return QVariant(c.autoLogin()); }},
            {QStringLiteral("LoginUser"), [](const AppConfig& c) { return QVariant(c.loginUser()); }},
            {QStringLiteral("pw"), [](const AppConfig& c) { return QVariant(c.rememberedPassword()); }},
            {QStringLiteral("MinPhoneLen"), [](const AppConfig& c) { return QVariant(c.minPhoneLen()); }},
            {QStringLiteral("defaultHost"),
             [](const AppConfig& c) { return QVariant(c.networkDefaultHost()); }},
            {QStringLiteral("timeout"),
             [](const AppConfig& c) { return QVariant(c.networkTimeoutSeconds()); }},
    };
    return accessors.value(key)(config);
}

void TestAppConfig::defaultsWithoutConfFile_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("product name") << "productName" << QVariant(QStringLiteral("Orlinde"));
    QTest::newRow("update address ends in /")
            << "updateaddr" << QVariant(QStringLiteral("http://www.velmora.cn/update/"));
    QTest::newRow("skin") << "SkinIndex" << QVariant(0);
    // pwflag defaults to 1, which the row name ties to an empty admin password.
    QTest::newRow("admin password empty") << "pwflag" << QVariant(1);
    QTest::newRow("company shown") << "HideCompanyflag" << QVariant(false);
    QTest::newRow("no auto login") << "AutoLogin" << QVariant(false);
    QTest::newRow("login user") << "LoginUser" << QVariant(QStringLiteral("admin"));
    QTest::newRow("minimum phone length") << "MinPhoneLen" << QVariant(5);
    QTest::newRow("gateway host") << "defaultHost" << QVariant(QStringLiteral("http://sms.velmora.cn"));
    QTest::newRow("network timeout") << "timeout" << QVariant(30);
}

// The home gets no conf.ini in this test, so load sees a missing file, and a missing file rejects
// no key.
void TestAppConfig::defaultsWithoutConfFile()
{
    QFETCH(QString, key);
    QFETCH(QVariant, expected);
    TestHome home;
    AppConfig config;
    config.load(IniFile(home.filePath(QStringLiteral("conf.ini"))));
    QCOMPARE(read(config, key), expected);
    QVERIFY(config.rejectedKeys().isEmpty());
}

// Each row writes one key into one section. Accepted values read back; out-of-range or non-numeric
// ones fall back to the default and count as rejected. MinPhoneLen accepts 4 to 11, so 3 and 12
// give 5; SkinIndex accepts 0 and 1, so 2 gives 0; timeout 0 gives 30.
void TestAppConfig::storedValuesAndRanges_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<bool>("rejected");

    QTest::newRow("MinPhoneLen 3 is too short") << "SMS"
                                                << "MinPhoneLen"
                                                << "3" << QVariant(5) << true;
    QTest::newRow("MinPhoneLen 4 is the lowest") << "SMS"
                                                 << "MinPhoneLen"
                                                 << "4" << QVariant(4) << false;
    QTest::newRow("MinPhoneLen 11 is the highest") << "SMS"
                                                   << "MinPhoneLen"
                                                   << "11" << QVariant(11) << false;
    QTest::newRow("MinPhoneLen 12 is too long") << "SMS"
                                                << "MinPhoneLen"
                                                << "12" << QVariant(5) << true;
    QTest::newRow("MinPhoneLen not a number") << "SMS"
                                              << "MinPhoneLen"
                                              << "sechs" << QVariant(5) << true;
    QTest::newRow("section and key ignore case") << "sms"
                                                 << "minphonelen"
                                                 << "7" << QVariant(7) << false;
    QTest::newRow("second skin") << "other"
                                 << "SkinIndex"
                                 << "1" << QVariant(1) << false;
    QTest::newRow("skin out of the list") << "other"
                                          << "SkinIndex"
                                          << "2" << QVariant(0) << true;
    QTest::newRow("admin password set") << "other"
                                        << "pwflag"
                                        << "0" << QVariant(0) << false;
    QTest::newRow("company hidden") << "other"
                                    << "HideCompanyflag"
                                    << "1" << QVariant(true) << false;
    // Only 1 reads as hidden; 2 reads as false yet is not counted as rejected.
    QTest::newRow("company flag other than 1") << "other"
                                               << "HideCompanyflag"
                                               << "2" << QVariant(false) << false;
    QTest::newRow("auto login") << "other"
                                << "AutoLogin"
                                << "1" << QVariant(true) << false;
    QTest::newRow("remembered user") << "other"
                                     << "LoginUser"
                                     << "张三" << QVariant(QStringLiteral("张三")) << false;
    // pw comes back exactly as stored, with no unscrambling, unlike the productInfo values.
    QTest::newRow("remembered password kept scrambled")
            << "other"
            << "pw"
            << "3A41" << QVariant(QStringLiteral("3A41")) << false;
    QTest::newRow("update address is plain")
            << "update"
            << "updateaddr"
            << "http://upd.example/x/" << QVariant(QStringLiteral("http://upd.example/x/")) << false;
    QTest::newRow("timeout") << "network"
                             << "timeout"
                             << "45" << QVariant(45) << false;
    QTest::newRow("timeout zero") << "network"
                                  << "timeout"
                                  << "0" << QVariant(30) << true;
}

void TestAppConfig::storedValuesAndRanges()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QVariant, expected);
    QFETCH(bool, rejected);

    TestHome home;
    home.writeFile(QStringLiteral("conf.ini"),
                   QStringLiteral("[%1]\r\n%2=%3\r\n").arg(section, key, stored).toUtf8());
    AppConfig config;
    config.load(IniFile(home.filePath(QStringLiteral("conf.ini"))));
    // QString::compare is case-sensitive by default, so only the lowercase row is mapped back to
    // the accessor key MinPhoneLen, which is the only spelling the read() table knows.
    QCOMPARE(read(config,
                  key.compare(QStringLiteral("minphonelen")) == 0 ? QStringLiteral("MinPhoneLen") : key),
             expected);
    // Checks only whether any key was rejected, not which.
    QCOMPARE(!config.rejectedKeys().isEmpty(), rejected);
}

// Each plain text is scrambled with the product key before writing; the empty row checks that an
// empty value reads back empty instead of falling back to the built-in name.
void TestAppConfig::productValuesAreUnscrambled_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("plain");
    QTest::newRow("product name") << "productName" << QStringLiteral("维莫拉短信通");
    QTest::newRow("company name") << "companyName" << QStringLiteral("杭州某某科技有限公司");
    QTest::newRow("web address") << "companyWeb" << QStringLiteral("http://www.example.cn");
    QTest::newRow("rights notice") << "copyright" << QStringLiteral("版权所有 (C) 2026");
    QTest::newRow("empty value") << "productName" << QString();
}

void TestAppConfig::productValuesAreUnscrambled()
{
    QFETCH(QString, key);
    QFETCH(QString, plain);
    TestHome home;
    // Produces the stored form that load must reverse exactly to the plain text.
    const QString scrambled = scrambleText(plain, ScrambleKeys::product());
    home.writeFile(QStringLiteral("conf.ini"),
                   QStringLiteral("[productInfo]\r\n%1=%2\r\n").arg(key, scrambled).toUtf8());
    AppConfig config;
    config.load(IniFile(home.filePath(QStringLiteral("conf.ini"))));
    QCOMPARE(read(config, key).toString(), plain);
    QVERIFY(config.rejectedKeys().isEmpty());
}

void TestAppConfig::productValueWithoutHexSeedFallsBackAlone()
{
    TestHome home;
    // "ZZ" reversed stays "ZZ": no hexadecimal seed. The keys after it must still load.
    home.writeFile(QStringLiteral("conf.ini"),
                   QStringLiteral("[productInfo]\r\nproductName=Plain Name ZZ\r\ncompanyName=%1\r\n"
                                  "[other]\r\nSkinIndex=1\r\n")
                           .arg(scrambleText(QStringLiteral("好公司"), ScrambleKeys::product()))
                           .toUtf8());
    AppConfig config;
    config.load(IniFile(home.filePath(QStringLiteral("conf.ini"))));
    // Only productName falls back to the built-in name; companyName in the same section and
    // SkinIndex in the next still load, and the rejection is reported as section/key.
    QCOMPARE(config.productName(), QStringLiteral("Orlinde"));
    QCOMPARE(config.companyName(), QStringLiteral("好公司"));
    QCOMPARE(config.skinIndex(), 1);
    QCOMPARE(config.rejectedKeys(), QStringList{QStringLiteral("productInfo/productName")});
}

void TestAppConfig::garbageFileYieldsDefaultsAndStaysUntouched()
{
    TestHome home;
    QByteArray garbage;
    // 131 is odd, so (i*131+7)%256 visits all 256 byte values in every 256 steps: i=0 gives 7, i=1
    // gives 138, i=2 gives 13. The 4096 bytes hold each value 16 times, NUL and high bytes
    // included.
    for (int i = 0; i < 4096; ++i)
        garbage.append(char((i * 131 + 7) % 256));
    home.writeFile(QStringLiteral("conf.ini"), garbage);

    AppConfig config;
    config.load(IniFile(home.filePath(QStringLiteral("conf.ini"))));
    QCOMPARE(config.productName(), QStringLiteral("Orlinde"));
    QCOMPARE(config.skinIndex(), 0);
    QCOMPARE(config.minPhoneLen(), 5);

    QFile file(home.filePath(QStringLiteral("conf.ini")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Loading must neither rewrite nor repair the file; its bytes must match what was written.
    QCOMPARE(file.readAll(), garbage);
}

void TestAppConfig::unreadableFileYieldsDefaults()
{
    TestHome home;
    // A folder in place of the file cannot be read, even by root.
    QVERIFY(QDir(home.path()).mkdir(QStringLiteral("conf.ini")));
    AppConfig config;
    config.load(IniFile(home.filePath(QStringLiteral("conf.ini"))));
    QCOMPARE(config.productName(), QStringLiteral("Orlinde"));
    // pwflag keeps its default of 1 too.
    QCOMPARE(config.pwflag(), 1);
}

void TestAppConfig::oversizedFileYieldsDefaultsAndAProblem()
{
    TestHome home;
    // The 20 bytes of real content plus maxFileSize semicolons put the file 20 bytes over the
    // limit.
    home.writeFile(QStringLiteral("conf.ini"),
                   "[other]\nSkinIndex=1\n" + QByteArray(IniFile::maxFileSize, ';'));
    AppConfig config;
    config.load(IniFile(home.filePath(QStringLiteral("conf.ini"))));
    // SkinIndex=1 sits at the very start yet is ignored, so the whole file is refused rather than
    // read up to the limit.
    QCOMPARE(config.skinIndex(), 0);
    QVERIFY(config.problem().contains(QStringLiteral("conf.ini")));
    // Reloading the same AppConfig from a missing file clears the earlier problem rather than
    // keeping it or setting a new one.
    config.load(IniFile(home.filePath(QStringLiteral("missing.ini"))));
    QVERIFY(config.problem().isEmpty());
}

void TestAppConfig::gatewayHost_data()
{
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QString>("host");
    QTest::newRow("absent") << QString() << AppConfig::builtInGatewayHost();
    QTest::newRow("blank") << QStringLiteral("  ") << AppConfig::builtInGatewayHost();
    QTest::newRow("no scheme, trailing slash")
            << QStringLiteral(" gw.example:8080/ ") << QStringLiteral("http://gw.example:8080");
    QTest::newRow("https") << QStringLiteral("https://gw.example//") << QStringLiteral("https://gw.example");
}

void TestAppConfig::gatewayHost()
{
    QFETCH(QString, configured);
    QFETCH(QString, host);
    TestHome home;
    // The absent row writes no file at all, while the blank row writes the key with two spaces as
    // its value.
    if (!configured.isNull())
        home.writeFile(QStringLiteral("conf.ini"), "[network]\ndefaultHost=" + configured.toUtf8() + "\n");
    AppConfig config;
    config.load(IniFile(home.filePath(QStringLiteral("conf.ini"))));
    QCOMPARE(config.gatewayHost(), host);
}

// Every command reads conf.ini as the program does; one it cannot use is named once
// on stderr and kept as it is.
void TestAppConfig::cliReportsAnUnusableConfOnceAndLeavesIt()
{
    TestHome home;
    const QByteArray big = "[other]\nSkinIndex=1\n" + QByteArray(IniFile::maxFileSize, ';');
    home.writeFile(QStringLiteral("conf.ini"), big);
    // classify with one phone number must still exit 0 although conf.ini is refused and defaults
    // apply.
    const CliRun run = CliRun::run({QStringLiteral("classify"), QStringLiteral("13800138000")}, home.path());
    QCOMPARE(run.exitCode, 0);
    // Exactly one mention on stderr; an unchanged size shows the file was not truncated or
    // rewritten shorter or longer.
    QCOMPARE(run.err.count(QStringLiteral("conf.ini")), 1);
    QCOMPARE(QFileInfo(home.filePath(QStringLiteral("conf.ini"))).size(), big.size());
}

// Runs every private slot under a QCoreApplication without GUI.
QTEST_GUILESS_MAIN(TestAppConfig)
#include "tst_appconfig.moc"
