/*
 * Checks the two tables that turn gateway result codes into messages. ResultCodes::smsServiceText
 * knows codes 0 to 4, and teleServiceText knows 0, 500 to 508, 510 and 600. Each table has a
 * single fallback text for every other code. Rows that feed one service's codes to the other show
 * that the two tables share nothing beyond code 0.
 */
#include "net/ResultCodes.h"

#include <QTest>

class TestResultCodes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void smsServiceTexts_data();
    void smsServiceTexts();
    void teleServiceTexts_data();
    void teleServiceTexts();
};

void TestResultCodes::smsServiceTexts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << QStringLiteral("成功");
    QTest::newRow("1") << 1 << QStringLiteral("用户名或密码错误");
    QTest::newRow("2") << 2 << QStringLiteral("帐号已停用");
    QTest::newRow("3") << 3 << QStringLiteral("帐号余额不足");
    QTest::newRow("4") << 4 << QStringLiteral("其他错误");
    // The first code past the SMS table, a negative code and a tele code such as 501 all get the
    // same fallback text.
    QTest::newRow("5") << 5 << QStringLiteral("原因不明");
    QTest::newRow("-1") << -1 << QStringLiteral("原因不明");
    QTest::newRow("tele code") << 501 << QStringLiteral("原因不明");
}

void TestResultCodes::smsServiceTexts()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    // Each row is one call and an exact text comparison, so any change in wording breaks the row.
    QCOMPARE(ResultCodes::smsServiceText(code), text);
}

void TestResultCodes::teleServiceTexts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << QStringLiteral("成功");
    QTest::newRow("500") << 500 << QStringLiteral("处理申请成功");
    QTest::newRow("501") << 501 << QStringLiteral("用户验证未通过");
    QTest::newRow("502") << 502 << QStringLiteral("必填参数错误");
    QTest::newRow("503") << 503 << QStringLiteral("资源内容错误");
    QTest::newRow("504") << 504 << QStringLiteral("数据操作失败");
    QTest::newRow("505") << 505 << QStringLiteral("申请任务不成功");
    QTest::newRow("506") << 506 << QStringLiteral("用户余额不足");
    QTest::newRow("507") << 507 << QStringLiteral("资源文件不存在");
    QTest::newRow("508") << 508 << QStringLiteral("帐户被暂停");
    // 509 has no entry of its own, so it falls back to the unknown-error text even though 508 and
    // 510 both have theirs.
    QTest::newRow("509 has no text") << 509 << QStringLiteral("不明原因的错误");
    QTest::newRow("510") << 510 << QStringLiteral("该业务还未开通");
    // 600 is the only tele code above 510 that has its own text.
    QTest::newRow("600") << 600 << QStringLiteral("网络或其它错误");
    // Code 1 has a meaning for the SMS service only, so the tele table treats it as unknown.
    QTest::newRow("sms code") << 1 << QStringLiteral("不明原因的错误");
    QTest::newRow("-1") << -1 << QStringLiteral("不明原因的错误");
}

void TestResultCodes::teleServiceTexts()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    // Each row is one call and an exact text comparison against teleServiceText.
    QCOMPARE(ResultCodes::teleServiceText(code), text);
}

QTEST_GUILESS_MAIN(TestResultCodes)
#include "tst_resultcodes.moc"
