#include "MainWindowFixture.h"
#include "ScriptedDialogService.h"
#include "TestHome.h"
#include "messaging/ui/MessagingCommands.h"

#include <QAction>
#include <QLabel>
#include <QTest>

class TestMessagingMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void commandsOpenTheWindows_data();
    void commandsOpenTheWindows();
};

void TestMessagingMenu::commandsOpenTheWindows_data()
{
    QTest::addColumn<bool>("navigation");
    QTest::addColumn<MainCommand>("command");
    QTest::addColumn<QString>("window");
    QTest::newRow("短语库管理(&T)") << false << MainCommand::PhraseLibrary << "frmSmsTempl";
    QTest::newRow("navigation button 短语库管理") << true << MainCommand::PhraseLibrary << "frmSmsTempl";
    QTest::newRow("短信模版设置(&T)") << false << MainCommand::SmsTemplates << "frmSmsTemplate";
}

void TestMessagingMenu::commandsOpenTheWindows()
{
    QFETCH(bool, navigation);
    QFETCH(MainCommand, command);
    QFETCH(QString, window);
    ScriptedDialogService dialogs;
    ScriptedDialogService::Scope scope(dialogs);
    TestHome home;
    MainWindowFixture main;
    QVERIFY(main.dmOpened);
    QVERIFY(main.form->startUp());
    installMessagingCommands(*main.form);
    main.form->announceUnbuiltCommands();
    QString opened;
    answerModals(this, {[&opened](QWidget* modal) {
                     opened = modal->objectName();
                     modal->close();
                 }});
    dialogs.clear();
    QAction* action = navigation ? main.form->navigationAction(NavigationCommand::PhraseLibrary)
                                 : main.form->command(command);
    action->trigger();
    QCOMPARE(opened, window);
    QVERIFY(dialogs.shown().isEmpty());
    QCOMPARE(main.form->noticePanel()->text(), QString());
}

QTEST_MAIN(TestMessagingMenu)
#include "tst_messagingmenu.moc"
