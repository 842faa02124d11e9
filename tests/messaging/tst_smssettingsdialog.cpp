/*
 * Tests the SMS settings window. Its type list loads a stored template for each type, and saving
 * writes the shown text back to that type's sys_params row under a length limit. The birthday and
 * holiday reminder switches are written only when the window closes. Each test opens a fresh
 * CustomerTestDatabase and reads the rows directly. Messages the window shows are collected by
 * m_dialogs, which init empties before each test, and the tests compare them.
 */
#include "CustomerTestDatabase.h"
#include "ScriptedDialogService.h"
#include "db/SysParams.h"
#include "messaging/ReminderSwitches.h"
#include "messaging/SmsTemplates.h"
#include "messaging/ui/SmsSettingsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Reads param_value of the sys_params row with that param_type_id straight from the database,
// apart from the window.
QString templateText(const CustomerTestDatabase& fx, int type)
{
    return fx.scalar(u"select param_value from sys_params where param_type_id = ?"_s, {type}).toString();
}

// Same read as templateText; the reminder switches are sys_params rows too and are stored as text.
QString switchValue(const CustomerTestDatabase& fx, int type)
{
    return templateText(fx, type);
}

} // namespace

class TestSmsSettingsDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each test starts with no recorded messages.
    void init() { m_dialogs.clear(); }

    void typeListLoadsTheChosenTemplate();
    void saveWritesOnlyTheChosenTemplate();
    void missingRowIsNotSaved();
    void textStopsAtTheLimit();
    void switchesAreWrittenWhenTheWindowCloses_data();
    void switchesAreWrittenWhenTheWindowCloses();

private:
    ScriptedDialogService m_dialogs;
    // Declared after m_dialogs, so it is built after the service it takes and destroyed before it.
    ScriptedDialogService::Scope m_scope{m_dialogs};
};

// The list holds six types and opens on 节日短信, showing the holiday template's stored text.
void TestSmsSettingsDialog::typeListLoadsTheChosenTemplate()
{
    CustomerTestDatabase fx;
    ReminderSwitches switches;
    SmsSettingsDialog window(fx.db(), switches);
    QCOMPARE(window.objectName(), u"frmSmsTemplate"_s);
    QCOMPARE(window.windowTitle(), u"短信设置"_s);
    QComboBox* types = window.typeList();
    QCOMPARE(types->count(), 6);
    QCOMPARE(types->currentText(), u"节日短信"_s);
    QCOMPARE(window.textBox()->toPlainText(), templateText(fx, SysParams::HolidayTemplate));

    types->setCurrentIndex(types->findData(int(SysParams::GeneralTemplate3)));
    QCOMPARE(types->currentText(), u"其他短信模板3"_s);
    QCOMPARE(window.textBox()->toPlainText(), templateText(fx, SysParams::GeneralTemplate3));

    // Typing that was not saved is gone after a switch of the type.
    window.textBox()->setPlainText(u"没保存"_s);
    types->setCurrentIndex(0);
    // Switching away and back reloads the text from the database, so the stored text replaces the
    // unsaved one.
    types->setCurrentIndex(types->findData(int(SysParams::GeneralTemplate3)));
    QCOMPARE(window.textBox()->toPlainText(), templateText(fx, SysParams::GeneralTemplate3));
    QVERIFY(m_dialogs.shown().isEmpty());
}

// Saving writes the box's text, with its $ markers, quote and Chinese characters, to the chosen
// type's row only. The birthday row read before the window opened stays the same, and a successful
// save shows no message.
void TestSmsSettingsDialog::saveWritesOnlyTheChosenTemplate()
{
    CustomerTestDatabase fx;
    ReminderSwitches switches;
    const QString birthday = templateText(fx, SysParams::BirthdayTemplate);
    SmsSettingsDialog window(fx.db(), switches);
    window.typeList()->setCurrentIndex(window.typeList()->findData(int(SysParams::GeneralTemplate2)));
    window.textBox()->setPlainText(u"尊敬的$姓名$，'新'模板"_s);
    // The two leading spaces are part of the caption.
    QCOMPARE(window.saveButton()->text(), u"  保存"_s);
    window.saveButton()->click();
    QCOMPARE(templateText(fx, SysParams::GeneralTemplate2), u"尊敬的$姓名$，'新'模板"_s);
    QCOMPARE(templateText(fx, SysParams::BirthdayTemplate), birthday);
    QVERIFY(m_dialogs.shown().isEmpty());
}

// With the GeneralTemplate4 row deleted, the window shows an empty text, and saving fails with one
// message without creating the row. SmsTemplates::save alone gives the same false result and
// lastError.
void TestSmsSettingsDialog::missingRowIsNotSaved()
{
    CustomerTestDatabase fx;
    fx.exec(u"delete from sys_params where param_type_id = ?"_s, {int(SysParams::GeneralTemplate4)});
    ReminderSwitches switches;
    SmsSettingsDialog window(fx.db(), switches);
    window.typeList()->setCurrentIndex(window.typeList()->findData(int(SysParams::GeneralTemplate4)));
    QCOMPARE(window.textBox()->toPlainText(), QString());
    window.textBox()->setPlainText(u"写不进去"_s);
    window.saveButton()->click();
    QCOMPARE(m_dialogs.texts(), QStringList({u"保存失败，请重新保存"_s}));
    QCOMPARE(fx.count(u"select count(*) from sys_params where param_type_id = ?"_s,
                      {int(SysParams::GeneralTemplate4)}),
             0);

    SmsTemplates templates(fx.db());
    QVERIFY(!templates.save(SysParams::GeneralTemplate4, u"x"_s));
    QCOMPARE(templates.lastError(), u"保存失败，请重新保存"_s);
}

// The window is shown and focused so that keyClicks reaches the text box as real key events.
void TestSmsSettingsDialog::textStopsAtTheLimit()
{
    CustomerTestDatabase fx;
    ReminderSwitches switches;
    SmsSettingsDialog window(fx.db(), switches);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.textBox()->clear();
    window.textBox()->setFocus();
    QTest::keyClicks(window.textBox(), QString(SmsTemplates::maxLength - 2, u'a'));
    // After maxLength - 2 'a's, only 'b' and 'c' fit; the other three keys are dropped.
    QTest::keyClicks(window.textBox(), u"bcdef"_s);
    QCOMPARE(window.textBox()->toPlainText(), QString(SmsTemplates::maxLength - 2, u'a') + u"bc"_s);

    // Inserting 150 characters into a full box also stops at maxLength, and that full text saves.
    window.textBox()->insertPlainText(QString(150, u'字'));
    QCOMPARE(window.textBox()->toPlainText().size(), SmsTemplates::maxLength);
    window.saveButton()->click();
    QCOMPARE(templateText(fx, SysParams::HolidayTemplate).size(), SmsTemplates::maxLength);

    SmsTemplates templates(fx.db());
    // SmsTemplates itself refuses text one character over the limit.
    QVERIFY(!templates.save(SysParams::HolidayTemplate, QString(SmsTemplates::maxLength + 1, u'x')));
}

// Each row gives a click sequence on the two switches, the way the window closes, and the text
// then expected in the birthday and holiday rows.
void TestSmsSettingsDialog::switchesAreWrittenWhenTheWindowCloses_data()
{
    QTest::addColumn<QList<bool>>("clicks"); // per click: true birthday, false holiday
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("birthdayRow");
    QTest::addColumn<QString>("holidayRow");

    // The copy starts with both on and the rows hold "stale", so a written row shows.
    QTest::newRow("birthday off, ok") << QList<bool>{true} << u"accept"_s << u"0"_s << u"stale"_s;
    QTest::newRow("holiday off, window closed") << QList<bool>{false} << u"close"_s << u"stale"_s << u"0"_s;
    // Closing with reject still writes both changes.
    QTest::newRow("both off, cancelled") << QList<bool>{true, false} << u"reject"_s << u"0"_s << u"0"_s;
    // Two clicks on the birthday switch bring it back on, so neither row is written.
    QTest::newRow("off and on again writes nothing")
            << QList<bool>{true, true} << u"accept"_s << u"stale"_s << u"stale"_s;
}

void TestSmsSettingsDialog::switchesAreWrittenWhenTheWindowCloses()
{
    QFETCH(QList<bool>, clicks);
    QFETCH(QString, how);
    QFETCH(QString, birthdayRow);
    QFETCH(QString, holidayRow);
    CustomerTestDatabase fx;
    // Both rows are set to '1' so that load reads both switches as on. The rows are then
    // overwritten with 'stale', while switches keeps its loaded state.
    fx.exec(u"update sys_params set param_value = '1' where param_type_id in (15, 16)"_s);
    ReminderSwitches switches;
    switches.load(fx.db());
    QVERIFY(switches.birthday() && switches.holiday());
    fx.exec(u"update sys_params set param_value = 'stale' where param_type_id in (15, 16)"_s);

    SmsSettingsDialog window(fx.db(), switches);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The window starts from switches, not from the rows, which now hold 'stale'.
    QVERIFY(window.birthdaySwitch()->isChecked() && window.holidaySwitch()->isChecked());
    for (const bool birthday : std::as_const(clicks))
        (birthday ? window.birthdaySwitch() : window.holidaySwitch())->click();
    // A click alone writes nothing; the row keeps 'stale' until the window closes.
    QCOMPARE(switchValue(fx, SysParams::BirthdayReminder), u"stale"_s);
    if (how == u"accept"_s)
        window.accept();
    else if (how == u"reject"_s)
        window.reject();
    else
        window.close();
    QCOMPARE(switchValue(fx, SysParams::BirthdayReminder), birthdayRow);
    QCOMPARE(switchValue(fx, SysParams::HolidayReminder), holidayRow);
    // However the window closed, switches now follows the check boxes.
    QCOMPARE(switches.birthday(), window.birthdaySwitch()->isChecked());
    QCOMPARE(switches.holiday(), window.holidaySwitch()->isChecked());
}

QTEST_MAIN(TestSmsSettingsDialog)
#include "tst_smssettingsdialog.moc"
