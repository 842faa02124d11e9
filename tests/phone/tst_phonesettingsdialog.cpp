/*
 * Works the phone settings window through its widgets: the connection choice for the slot shown in
 * the navigation tree, edits kept per slot until OK, the port label and port box following the
 * connection, the dummy connection, the special-cost buttons and the shared-port question.
 * Questions and file choices come from a scripted dialog service installed for the scope of a
 * test, and FileDialogs also records where each file dialog was asked to start. Saving writes the
 * settings file and accepts the window; before that nothing is written.
 */
#include "ScriptedDialogService.h"
#include "TestHome.h"
#include "phone/ui/PhoneSettingsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>

// Answers file dialogs as scripted and keeps where each one was asked to start.
class FileDialogs : public ScriptedDialogService
{
public:
    // Caption and start directory of one file dialog request.
    struct Asked
    {
        QString caption;
        QString dir;
    };
    QList<Asked> asked;

    // Records the request, then returns the next scripted file name.
    QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                         const QString& filter) override
    {
        asked.append({caption, dir});
        return ScriptedDialogService::openFileName(parent, caption, dir, filter);
    }
};

// The phone settings window as the user works it.
class TestPhoneSettingsDialog : public QObject
{
    Q_OBJECT

    static QTreeWidgetItem* node(PhoneSettingsDialog& window, const QString& text)
    {
        // The first item whose text matches exactly, searching the whole tree; a text that is not
        // found gives nullptr.
        return window.tvNavigation()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive).value(0);
    }

private Q_SLOTS:
    void connectionChoiceGoesToTheSlotShown()
    {
        TestHome home;
        SmsServerSettings settings;
        PhoneSettingsDialog window(settings);
        window.loadSettings();
        QCOMPARE(window.gbPhone()->title(), QStringLiteral("手机1"));
        window.tvNavigation()->setCurrentItem(node(window, QStringLiteral("手机2")));
        QCOMPARE(window.gbPhone()->title(), QStringLiteral("手机2"));
        // The shown text is a display name; slot 2 stores its key at115200, and slot 1 keeps its
        // default fbus.
        window.cbConnection()->setCurrentText(QStringLiteral("AT device (115200)"));
        window.save();
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QCOMPARE(settings.connection(2), QStringLiteral("at115200"));
        QCOMPARE(settings.connection(1), QStringLiteral("fbus"));
    }

    void editsStayWithTheirSlotUntilOk()
    {
        TestHome home;
        SmsServerSettings settings;
        FileDialogs dialogs;
        ScriptedDialogService::Scope scope(dialogs);
        PhoneSettingsDialog window(settings);
        window.loadSettings();
        // These widgets are found by object name, and the test stops early if any is missing.
        auto* pin = window.findChild<QLineEdit*>(QStringLiteral("edPin"));
        auto* send = window.findChild<QCheckBox*>(QStringLiteral("cbSend"));
        auto* gammuLog = window.findChild<QLineEdit*>(QStringLiteral("edGammuLog"));
        QVERIFY(pin && send && gammuLog);

        // Selecting all first makes the typed digits replace the slot's PIN instead of being
        // appended.
        pin->selectAll();
        QTest::keyClicks(pin, QStringLiteral("4321"));
        send->click();
        const QString chosen = home.filePath(QStringLiteral("logs/phone1.txt"));
        // The answer is scripted before the click because the file dialog asks for it while the
        // click is handled.
        dialogs.pushFileName(chosen);
        window.findChild<QPushButton*>(QStringLiteral("btnGammuLog"))->click();
        QCOMPARE(dialogs.asked.size(), 1);
        QCOMPARE(dialogs.asked.first().caption, QStringLiteral("Please select file"));
        // The file dialog opens in the home directory.
        QCOMPARE(dialogs.asked.first().dir, home.path());
        QCOMPARE(gammuLog->text(), chosen);

        // Slot 2 shows its own defaults and switching back brings slot 1's edits back, so edits
        // live per slot in the window until saving.
        window.tvNavigation()->setCurrentItem(node(window, QStringLiteral("手机2")));
        QCOMPARE(pin->text(), QStringLiteral("0968"));
        QVERIFY(!send->isChecked());
        QCOMPARE(gammuLog->text(), home.filePath(QStringLiteral("gammu2.txt")));
        window.tvNavigation()->setCurrentItem(node(window, QStringLiteral("手机1")));
        QCOMPARE(pin->text(), QStringLiteral("4321"));
        QVERIFY(send->isChecked());
        QCOMPARE(gammuLog->text(), chosen);
        QVERIFY(!QFile::exists(settings.path())); // nothing written before OK

        window.save();
        QCOMPARE(settings.pin(1), QStringLiteral("4321"));
        QVERIFY(settings.send(1));
        QCOMPARE(settings.gammuLog(1), chosen);
        // Slot 2 was never edited and keeps its default PIN 0968, with sending off.
        QCOMPARE(settings.pin(2), QStringLiteral("0968"));
        QVERIFY(!settings.send(2));
    }

    void portLabelFollowsTheConnection_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("enabled");
        // Cable and Bluetooth connections label the port differently; infrared disables the port
        // box, so its label is not checked.
        QTest::newRow("cable") << "Nokia device (DLR3)"
                               << "串口：" << true;
        QTest::newRow("bluetooth") << "AT device (BlueTooth)"
                                   << "设备地址：" << true;
        QTest::newRow("infrared") << "Nokia device (Infrared)"
                                  << "" << false;
    }

    void portLabelFollowsTheConnection()
    {
        QFETCH(QString, shown);
        QFETCH(QString, label);
        QFETCH(bool, enabled);
        TestHome home;
        SmsServerSettings settings;
        PhoneSettingsDialog window(settings);
        window.loadSettings();
        window.cbConnection()->setCurrentText(shown);
        QCOMPARE(window.cbPort()->isEnabled(), enabled);
        if (enabled)
            QCOMPARE(window.lbPort()->text(), label);
    }

    // Slot 1 keeps a stored none connection with a folder as its port; the choice is not listed
    // for slot 2, and saving leaves both values of slot 1 as they were.
    void dummyConnectionIsKeptButNotOffered()
    {
        TestHome home;
        SmsServerSettings settings;
        settings.setConnection(1, QStringLiteral("none"));
        settings.setPort(1, home.path());
        PhoneSettingsDialog window(settings);
        window.loadSettings();
        QCOMPARE(window.cbConnection()->currentData().toString(), QStringLiteral("none"));
        window.tvNavigation()->setCurrentItem(node(window, QStringLiteral("手机2")));
        QCOMPARE(window.cbConnection()->findData(QStringLiteral("none")), -1);
        window.save();
        QCOMPARE(settings.connection(1), QStringLiteral("none"));
        QCOMPARE(settings.port(1), home.path());
    }

    void specialCostButtonsFollowTheSelection()
    {
        TestHome home;
        SmsServerSettings settings;
        for (int n = 1; n <= 3; ++n)
            settings.setSpecialCost(n, {QStringLiteral("1000%1").arg(n), QStringLiteral("0.1")});
        PhoneSettingsDialog window(settings);
        window.loadSettings();
        window.tvNavigation()->setCurrentItem(node(window, QStringLiteral("其他设置")));
        QTreeWidget* list = window.lvSpecialCost();
        QCOMPARE(list->topLevelItemCount(), 3);
        // Delete needs a selection and edit is enabled for one selected row but not for two;
        // selecting rows 0 and 2 and deleting removes both, leaving 10002.
        QVERIFY(!window.btnDelete()->isEnabled());
        list->topLevelItem(0)->setSelected(true);
        QVERIFY(window.btnEdit()->isEnabled());
        list->topLevelItem(2)->setSelected(true);
        QVERIFY(!window.btnEdit()->isEnabled());
        QVERIFY(window.btnDelete()->isEnabled());
        window.btnDelete()->click();
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("10002"));
    }

    void sharedPortAnsweredNoKeepsTheWindowOpen()
    {
        TestHome home;
        SmsServerSettings settings;
        settings.setSend(1, true);
        settings.setReceive(2, true);
        ScriptedDialogService dialogs;
        ScriptedDialogService::Scope scope(dialogs);
        // Slot 1 sends and slot 2 receives on the same default port, so saving asks the
        // shared-port question and the scripted No stops it.
        dialogs.pushAnswer(QMessageBox::No);
        PhoneSettingsDialog window(settings);
        window.loadSettings();
        window.save();
        QCOMPARE(dialogs.lastText(), QStringLiteral("当前串口设置给其他串口设置一样，是否继续 ?"));
        // Rejected is also QDialog's result before any accept, so this shows save did not accept
        // the window.
        QCOMPARE(window.result(), int(QDialog::Rejected));
    }
};

QTEST_MAIN(TestPhoneSettingsDialog)
#include "tst_phonesettingsdialog.moc"
