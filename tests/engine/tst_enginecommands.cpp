#include "ScriptedDialogService.h"
#include "TestHome.h"
#include "app/AppDataModule.h"
#include "app/ui/MainWindow.h"
#include "core/AppConfig.h"
#include "core/LoginSession.h"
#include "db/SysParams.h"
#include "engine/SmsEngine.h"
#include "engine/ui/EngineCommands.h"
#include "engine/ui/SendingMethodDialog.h"
#include "engine/ui/SmsMonitorWindow.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>

// The monitor inside the main window, and the change of sending method from its menu.
class TestEngineCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void monitorAndSendingMethod();

private:
    // Answers the modal windows as they come up, one action each.
    void answerModals(QList<std::function<void(QWidget*)>> actions)
    {
        auto* timer = new QTimer(this);
        auto pending = std::make_shared<QList<std::function<void(QWidget*)>>>(std::move(actions));
        auto last = std::make_shared<QPointer<QWidget>>();
        connect(timer, &QTimer::timeout, timer, [timer, pending, last] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == *last)
                return;
            *last = modal;
            pending->takeFirst()(modal);
            if (pending->isEmpty())
                timer->deleteLater();
        });
        timer->start(20);
    }
};

void TestEngineCommands::monitorAndSendingMethod()
{
    TestHome home;
    ScriptedDialogService dialogs;
    ScriptedDialogService::Scope scope(dialogs);
    AppConfig config;
    AppDataModule dm(config);
    QVERIFY(dm.open());
    MainWindow form(dm, [](QWidget*, const QSqlDatabase&, const QString&, IniFile&, const QString&, bool) {
        LoginSession::current() = LoginSession{QStringLiteral("admin"), 0};
        return true;
    });
    form.setSplashMilliseconds(0);
    QVERIFY(form.startUp());
    installEngineCommands(form);

    SmsMonitorWindow* monitor = smsMonitor();
    QVERIFY(monitor);
    QVERIFY(monitor->engine().isRunning());
    QCOMPARE(monitor->engine().method(), 1);
    // Hidden menus always report disabled; the shown gateway menu tells the method.
    QVERIFY(form.menuAction(QStringLiteral("短信网关(&N)"))->isEnabled());

    // "短信监控(&M)" brings the one monitor forward, maximised.
    form.mdiArea()->setActiveSubWindow(nullptr);
    form.menuAction(QStringLiteral("短信监控(&M)"))->trigger();
    QCOMPARE(smsMonitor(), monitor);
    QVERIFY(form.mdiArea()->activeSubWindow());
    QCOMPARE(form.mdiArea()->activeSubWindow()->widget(), monitor);
    QVERIFY(form.mdiArea()->activeSubWindow()->isMaximized());

    // Choosing the phone stores it, enables its menu and opens the phone settings.
    QString opened;
    answerModals({[](QWidget* w) {
                      auto* dialog = qobject_cast<SendingMethodDialog*>(w);
                      QVERIFY(dialog);
                      QCOMPARE(dialog->chosenMethod(), 1);
                      dialog->choose(0);
                      dialog->accept();
                  },
                  [&opened](QWidget* w) {
                      opened = w->windowTitle();
                      w->close();
                  }});
    form.menuAction(QStringLiteral("发送方式设置(&P)"))->trigger();
    QTRY_VERIFY(!opened.isEmpty());
    QCOMPARE(opened, QStringLiteral("手机设置"));
    QCOMPARE(monitor->engine().method(), 0);
    QCOMPARE(SysParams::value(dm.connData(), SysParams::SendingMethod), QStringLiteral("0"));
    QVERIFY(!form.menuAction(QStringLiteral("短信网关(&N)"))->isEnabled());

    // OK without a change still opens the settings of the method in force.
    opened.clear();
    answerModals({[](QWidget* w) { qobject_cast<QDialog*>(w)->accept(); },
                  [&opened](QWidget* w) {
                      opened = w->windowTitle();
                      w->close();
                  }});
    form.menuAction(QStringLiteral("发送方式设置(&P)"))->trigger();
    QTRY_COMPARE(opened, QStringLiteral("手机设置"));
    QCOMPARE(monitor->engine().method(), 0);
}

QTEST_MAIN(TestEngineCommands)
#include "tst_enginecommands.moc"
