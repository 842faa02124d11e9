/*
 * Drives ComposeDialog and the monitor-place ComposeArea. Recipients are entered one per line, and
 * content uses $...$ placeholders that are filled per customer. Each queued message becomes an
 * SmsRecordTable row whose Status is '尚未发送'. Results come back through scripted dialogs or, in the
 * monitor place, through the queued signal. init builds a fresh customer database with two
 * customers, installs the dialog scope and fixes the Clock; cleanup tears these down. rows() reads
 * the unsent rows in smsIndex order, so tests can compare names, filled content and the FastSms
 * and SmsDeport columns.
 */
#include "CustomerTestDatabase.h"
#include "ScriptedDialogService.h"
#include "messaging/ui/ComposeArea.h"
#include "messaging/ui/ComposeDialog.h"
#include "util/Clock.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

class TestComposeDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void queuesReportsAndCloses();
    void refusals_data();
    void refusals();
    void birthdayModeAsksBeforeGreetingAgain();
    void holidayModeWithoutHoliday();
    void voiceBoxAndContentLimits_data();
    void voiceBoxAndContentLimits();
    void longTextShownWhole();
    void timedSending();
    void importNumbersReportsFailedLines();
    void longListQueuesInBatches();
    void monitorArea();
    void monitorRefusals_data();
    void monitorRefusals();
    void monitorClearAsksFirst();

private:
    struct Row
    {
        QString name, number, content;
        // These are kept as QVariant, so that NULL can be told apart from a stored value.
        QVariant fastSms, deport;
    };
    QList<Row> rows() const;
    void addCustomer(int id, const QString& name, const QString& tel, int sex) const;

    // All three are rebuilt by init for each test. cleanup releases the scope before the service,
    // and the service before the database.
    std::unique_ptr<CustomerTestDatabase> m_fx;
    std::unique_ptr<ScriptedDialogService> m_dialogs;
    std::unique_ptr<ScriptedDialogService::Scope> m_scope;
};

void TestComposeDialog::init()
{
    m_fx = std::make_unique<CustomerTestDatabase>();
    m_dialogs = std::make_unique<ScriptedDialogService>();
    m_scope = std::make_unique<ScriptedDialogService::Scope>(*m_dialogs);
    // Timed-sending defaults and the birthday check read this fixed clock.
    Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(8, 0, 0)));
    addCustomer(1, u"张三"_s, u"13800138000"_s, 0);
    addCustomer(2, u"李四"_s, u"13900001111"_s, 1);
}

void TestComposeDialog::cleanup()
{
    Clock::reset();
    m_scope.reset();
    m_dialogs.reset();
    m_fx.reset();
}

// Sex 0 fills $性别$ with "先生" and sex 1 with "女士", as the expected contents show. Each customer
// gets one phone with type 1.
void TestComposeDialog::addCustomer(int id, const QString& name, const QString& tel, int sex) const
{
    m_fx->addCustomer(id, name);
    m_fx->exec(u"update cust_info set sex = ? where cust_id = ?"_s, {sex, id});
    m_fx->exec(u"insert into cust_phone(tel, type, cust_id) values(?, 1, ?)"_s, {tel, id});
}

QList<TestComposeDialog::Row> TestComposeDialog::rows() const
{
    QList<Row> result;
    QSqlQuery q(m_fx->db());
    q.exec(u"select Name, PhoneNumber, SmsContent, FastSms, SmsDeport from SmsRecordTable "
           "where Status = '尚未发送' order by smsIndex"_s);
    while (q.next())
        result.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3),
                       q.value(4)});
    return result;
}

void TestComposeDialog::queuesReportsAndCloses()
{
    ComposeDialog window(m_fx->db(), SmsComposition::Mode::Plain, SendingMethod::MobileGateway);
    window.show();
    QCOMPARE(window.objectName(), u"TFrmSendSMS"_s);
    QCOMPARE(window.windowTitle(), u"发送短信"_s);
    ComposeArea* area = window.area();
    QVERIFY(area->templateButton()->isVisible());
    area->recipientsBox()->setPlainText(u"13800138000\nabc\n\n"_s);
    // The counter shows 3 lines, ignoring the trailing break: one valid number, "abc", and a blank
    // line. The last two are discarded.
    QCOMPARE(area->recipientsFrame()->title(), u"接收号码列表(一行一个号码)  号码数:3"_s);
    area->setContent(u"尊敬的$姓名$$性别$"_s);
    // The counter counts the raw text, placeholders included: 3 characters plus 4 for "$姓名$" plus
    // 4 for "$性别$" gives 11.
    QCOMPARE(area->charCount()->text(), u"(字数：11)"_s);
    area->sendButton()->click();
    QTRY_COMPARE(window.result(), int(QDialog::Accepted));
    QVERIFY(!window.isVisible());
    QCOMPARE(m_dialogs->lastText(),
             u"1 条成功加入发送列表!\r\r2 条被丢弃，原因:电话号码为空或者格式有误！"_s);
    const QList<Row> stored = rows();
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0].name, u"张三"_s);
    // Both placeholders are filled for customer 1: the name, then "先生" for sex 0.
    QCOMPARE(stored[0].content, u"尊敬的张三先生"_s);
    // A plain untimed message leaves FastSms and SmsDeport NULL.
    QVERIFY(stored[0].fastSms.isNull());
    QVERIFY(stored[0].deport.isNull());
}

void TestComposeDialog::refusals_data()
{
    QTest::addColumn<QString>("recipients");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("message");
    QTest::newRow("no recipient") << QString() << u"你好"_s << u"请输入或选择电话号码！"_s;
    // Content made only of whitespace counts as empty.
    QTest::newRow("blank content") << u"13800138000"_s << u"  \n "_s << u"请输入发送信息"_s;
}

void TestComposeDialog::refusals()
{
    QFETCH(QString, recipients);
    QFETCH(QString, content);
    QFETCH(QString, message);
    ComposeDialog window(m_fx->db(), SmsComposition::Mode::Plain, SendingMethod::MobileGateway);
    window.show();
    window.area()->recipientsBox()->setPlainText(recipients);
    window.area()->setContent(content);
    window.area()->sendButton()->click();
    QCOMPARE(m_dialogs->texts(), QStringList{message});
    QVERIFY(window.isVisible());
    // A refused send never starts queuing, and no row is written.
    QVERIFY(!window.area()->isQueuing());
    QCOMPARE(rows().size(), 0);
}

void TestComposeDialog::birthdayModeAsksBeforeGreetingAgain()
{
    // Parameter 22 holds the birthday template, which this mode loads as its content.
    m_fx->exec(u"update sys_params set param_value = '$姓名$生日快乐' where param_type_id = 22"_s);
    addCustomer(3, u"王五"_s, u"13600000000"_s, 0);
    // presave3 equal to the clock's day in yyyyMMdd form marks customers 1 and 3 as already
    // greeted.
    m_fx->exec(u"update cust_info set presave3 = '20240305' where cust_id in (1, 3)"_s);
    ComposeDialog window(m_fx->db(), SmsComposition::Mode::Birthday, SendingMethod::MobileGateway);
    window.show();
    QCOMPARE(window.windowTitle(), u"生日祝福"_s);
    QVERIFY(!window.area()->templateButton()->isVisible());
    QCOMPARE(window.area()->content(), u"$姓名$生日快乐"_s);
    window.area()->recipientsBox()->setPlainText(u"13800138000\n13900001111\n13600000000"_s);
    // "No to all" answers the first repeat question and skips every later greeted recipient
    // without asking.
    m_dialogs->pushAnswer(QMessageBox::NoToAll);
    window.area()->sendButton()->click();
    QTRY_COMPARE(window.result(), int(QDialog::Accepted));
    // Asked once, about the first; No to all skips 王五 without asking.
    QCOMPARE(m_dialogs->texts(),
             (QStringList{u"客户[张三][13800138000]的祝福短信已经发送，是否需要再次发送?"_s,
                          u"1 条成功加入发送列表!"_s}));
    const QList<Row> stored = rows();
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0].content, u"李四生日快乐"_s);
    // Customer 2, who was not yet greeted, gets presave3 set to the clock's day.
    QCOMPARE(m_fx->scalar(u"select presave3 from cust_info where cust_id = 2"_s).toString(), u"20240305"_s);
}

void TestComposeDialog::holidayModeWithoutHoliday()
{
    // Parameter 21 is the holiday template. With no holiday on the fixed day, a warning appears
    // and the placeholder becomes "未知".
    m_fx->exec(u"update sys_params set param_value = '$节日名称$快乐' where param_type_id = 21"_s);
    ComposeDialog window(m_fx->db(), SmsComposition::Mode::Holiday, SendingMethod::MobileGateway);
    window.show();
    QCOMPARE(window.windowTitle(), u"节日祝福"_s);
    QCOMPARE(m_dialogs->texts(), QStringList{u"今天没有特别的节日, 请确认！"_s});
    QCOMPARE(window.area()->content(), u"未知节日快乐"_s);
}

void TestComposeDialog::voiceBoxAndContentLimits_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<bool>("offered");
    QTest::newRow("phone") << int(SendingMethod::Phone) << false;
    QTest::newRow("mobile gateway") << int(SendingMethod::MobileGateway) << false;
    QTest::newRow("telecom gateway") << int(SendingMethod::TelecomGateway) << true;
}

void TestComposeDialog::voiceBoxAndContentLimits()
{
    QFETCH(int, method);
    QFETCH(bool, offered);
    ComposeDialog window(m_fx->db(), SmsComposition::Mode::Plain, SendingMethod(method));
    window.show();
    ComposeArea* area = window.area();
    // Only the telecom gateway offers the voice box.
    QCOMPARE(area->voiceBox()->isVisible(), offered);
    // No limit before the first click.
    area->setContent(QString(700, u'字'));
    QCOMPARE(area->content().size(), 700);
    if (!offered)
        return;
    // Checking the box trims the content to 300 characters.
    area->voiceBox()->click();
    QCOMPARE(area->content().size(), 300);
    QCOMPARE(area->charCount()->text(), u"(字数：300)"_s);
    area->voiceBox()->click();
    // With the box unchecked after a click, the content limit is 580 characters.
    area->setContent(QString(700, u'字'));
    QCOMPARE(area->content().size(), 580);
    area->voiceBox()->click();
    area->recipientsBox()->setPlainText(u"13800138000"_s);
    area->sendButton()->click();
    QTRY_COMPARE(window.result(), int(QDialog::Accepted));
    // A row sent with the box checked has FastSms set to 1.
    QCOMPARE(rows().value(0).fastSms.toInt(), 1);
}

void TestComposeDialog::longTextShownWhole()
{
    ComposeDialog window(m_fx->db(), SmsComposition::Mode::Prepared, SendingMethod::MobileGateway);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString text = QString(10000, u'长');
    window.area()->setContent(text);
    QCOMPARE(window.area()->content(), text);
    QCOMPARE(window.area()->charCount()->text(), u"(字数：10000)"_s);
    // A 10000-character text stays whole, and the content box scrolls to show it.
    QTRY_VERIFY(window.area()->contentBox()->verticalScrollBar()->maximum() > 0);
}

void TestComposeDialog::timedSending()
{
    ComposeDialog window(m_fx->db(), SmsComposition::Mode::Prepared, SendingMethod::MobileGateway);
    window.show();
    ComposeArea* area = window.area();
    // The time edit starts at Clock::now() and stays disabled until timed sending is checked.
    QCOMPARE(area->timeEdit()->dateTime(), Clock::now());
    QVERIFY(!area->timeEdit()->isEnabled());
    area->timedBox()->click();
    QVERIFY(area->timeEdit()->isEnabled());
    // Checking the box sets a later time. It is stored in SmsDeport as yyyyMMddHHmmss, while
    // FastSms stays NULL for the dialog's timed rows.
    QCOMPARE(area->timeEdit()->dateTime(), QDateTime(QDate(2024, 3, 5), QTime(8, 43, 12)));
    area->recipientsBox()->setPlainText(u"13800138000\n13900001111"_s);
    area->setContent(u"x"_s);
    area->sendButton()->click();
    QTRY_COMPARE(window.result(), int(QDialog::Accepted));
    const QList<Row> stored = rows();
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored[1].deport.toString(), u"20240305084312"_s);
    QVERIFY(stored[1].fastSms.isNull());
}

void TestComposeDialog::importNumbersReportsFailedLines()
{
    m_fx->home().writeFile(u"numbers.txt"_s, u"13800138000\n坏行\n139-0000-1111\n"_s.toUtf8());
    ComposeDialog window(m_fx->db(), SmsComposition::Mode::Plain, SendingMethod::MobileGateway);
    window.show();
    window.area()->recipientsBox()->setPlainText(u"13600000000"_s);
    m_dialogs->pushFileName(m_fx->home().filePath(u"numbers.txt"_s));
    // "Ok" answers the import summary. "Yes" answers the offer to view the failed lines, which
    // opens FailedNumbersDialog.
    m_dialogs->pushAnswer(QMessageBox::Ok);
    m_dialogs->pushAnswer(QMessageBox::Yes);
    window.findChild<QPushButton*>(u"bsSkinButton1"_s)->click();
    // Imported numbers are appended after the existing line, with their dashes removed. The bad
    // line is left out.
    QCOMPARE(window.area()->recipientLines(),
             (QStringList{u"13600000000"_s, u"13800138000"_s, u"13900001111"_s}));
    QCOMPARE(m_dialogs->texts(),
             (QStringList{u"成功导入2条电话号码\r丢弃1条数据"_s, u"有1条号码导入失败，要查看吗？"_s}));
    auto* failed = window.findChild<QDialog*>(u"FailedNumbersDialog"_s);
    QVERIFY(failed);
    QCOMPARE(failed->windowTitle(), u"导入失败的号码列表"_s);
    QCOMPARE(failed->findChild<QPlainTextEdit*>()->toPlainText(), u"坏行"_s);
}

void TestComposeDialog::longListQueuesInBatches()
{
    ComposeDialog window(m_fx->db(), SmsComposition::Mode::Prepared, SendingMethod::MobileGateway);
    window.show();
    QStringList numbers;
    // This builds 3500 numbers, from 13800000000 to 13800003499.
    for (int i = 0; i < 3500; ++i)
        numbers << u"1380000%1"_s.arg(i, 4, 10, QLatin1Char('0'));
    window.area()->setRecipients(numbers);
    window.area()->setContent(u"$姓名$你好"_s);
    window.area()->sendButton()->click();
    // The click returns before the rows are written; the window answers meanwhile.
    QVERIFY(window.area()->isQueuing());
    QVERIFY(window.area()->progressBar()->isVisible());
    QVERIFY(!window.area()->sendButton()->isEnabled());
    // reject() has no effect while queuing. Once queuing ends, the result is Accepted and every
    // row is written.
    window.reject();
    QVERIFY(window.isVisible());
    QTRY_VERIFY(!window.area()->isQueuing());
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QCOMPARE(rows().size(), 3500);
    QCOMPARE(m_dialogs->lastText(), u"3500 条成功加入发送列表!"_s);
}

void TestComposeDialog::monitorArea()
{
    // In the monitor place the send asks for confirmation first, and the summary goes out through
    // the queued signal instead of a message box.
    ComposeArea area(m_fx->db(), SmsComposition::Place::Monitor);
    area.show();
    QSignalSpy queued(&area, &ComposeArea::queued);
    QCOMPARE(area.sendButton()->text(), u"发送短信(&S)"_s);
    QVERIFY(!area.voiceBox()->isVisible());
    area.appendRecipient(u"13800138000"_s);
    area.appendRecipient(u"13900001111"_s);
    QCOMPARE(area.numberCount()->text(), u"(号码数:2)"_s);
    area.setContent(u"$姓名$$性别$好"_s);
    area.timedBox()->click();
    m_dialogs->pushAnswer(QMessageBox::Yes);
    area.sendButton()->click();
    QCOMPARE(m_dialogs->texts(), QStringList{u"确定发送吗？"_s});
    QTRY_COMPARE(queued.size(), 1);
    QCOMPARE(queued[0][0].toString(), u"2 条成功加入发送列表!"_s);
    const QList<Row> stored = rows();
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored[1].content, u"李四女士好"_s);
    // The monitor's timed rows are fast SMS too.
    QCOMPARE(stored[1].fastSms.toInt(), 1);
    QCOMPARE(stored[1].deport.toString(), u"20240305084312"_s);
    // Nothing greeting-like happens here.
    QVERIFY(m_fx->scalar(u"select presave3 from cust_info where cust_id = 1"_s).isNull());
    // After queuing, the area clears recipients, content and the timed box, and both counters read
    // zero.
    QCOMPARE(area.recipientsBox()->toPlainText(), QString());
    QCOMPARE(area.content(), QString());
    QVERIFY(!area.timedBox()->isChecked());
    QCOMPARE(area.numberCount()->text(), u"(号码数:0)"_s);
    QCOMPARE(area.charCount()->text(), u"(字数：0)"_s);
}

void TestComposeDialog::monitorRefusals_data()
{
    QTest::addColumn<QString>("recipients");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QMessageBox::StandardButton>("confirm");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("focused");
    QTest::newRow("not confirmed") << u"13800138000"_s << u"x"_s << QMessageBox::No
                                   << QStringList{u"确定发送吗？"_s} << QString();
    QTest::newRow("no recipient") << QString() << u"x"_s << QMessageBox::Yes
                                  << QStringList{u"确定发送吗？"_s, u"请输入电话号码或选择收信人!"_s}
                                  << u"RecipientsListBox"_s;
    QTest::newRow("no content") << u"13800138000"_s << u" "_s << QMessageBox::Yes
                                << QStringList{u"确定发送吗？"_s, u"请输入短信内容!"_s} << u"Memo"_s;
}

void TestComposeDialog::monitorRefusals()
{
    QFETCH(QString, recipients);
    QFETCH(QString, content);
    QFETCH(QMessageBox::StandardButton, confirm);
    QFETCH(QStringList, messages);
    QFETCH(QString, focused);
    ComposeArea area(m_fx->db(), SmsComposition::Place::Monitor);
    area.show();
    area.activateWindow();
    // The window must be active before send(), otherwise QApplication::focusWidget() cannot report
    // the moved focus.
    QVERIFY(QTest::qWaitForWindowActive(&area));
    area.recipientsBox()->setPlainText(recipients);
    area.setContent(content);
    m_dialogs->pushAnswer(confirm);
    area.send();
    QCOMPARE(m_dialogs->texts(), messages);
    QVERIFY(!area.isQueuing());
    if (!focused.isEmpty())
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), focused);
    // A refusal leaves the recipients as they were typed.
    QCOMPARE(area.recipientsBox()->toPlainText(), recipients);
}

void TestComposeDialog::monitorClearAsksFirst()
{
    ComposeArea area(m_fx->db(), SmsComposition::Place::Monitor);
    area.setRecipients({u"1"_s, u"2"_s});
    // Answering "No" keeps both lines. "Yes" below empties the list, and the count label reads 0.
    m_dialogs->pushAnswer(QMessageBox::No);
    area.clearRecipients();
    QCOMPARE(m_dialogs->lastText(), u"确定要清空收信人列表吗？"_s);
    QCOMPARE(area.recipientLines().size(), 2);
    QCOMPARE(area.numberCount()->text(), u"号码数:2"_s);
    m_dialogs->pushAnswer(QMessageBox::Yes);
    area.clearRecipients();
    QVERIFY(area.recipientLines().isEmpty());
    QCOMPARE(area.numberCount()->text(), u"号码数:0"_s);
}

QTEST_MAIN(TestComposeDialog)
#include "tst_composedialog.moc"
