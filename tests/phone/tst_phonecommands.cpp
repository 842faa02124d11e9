/*
 * Checks the main window's phone settings command: closed with Cancel it returns false, restarts
 * no connections and writes no settings file, while closed with OK it returns true, restarts the
 * connections once and writes the file.
 */
#include "MainWindowFixture.h"
#include "TestHome.h"
#include "phone/EngineEventLog.h"
#include "phone/PhoneConnections.h"
#include "phone/SmsServerSettings.h"
#include "phone/ui/PhoneCommands.h"
#include "phone/ui/PhoneSettingsDialog.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

// The main window's phone settings command: the phones are reconnected after OK only.
class TestPhoneCommands : public QObject
{
    Q_OBJECT

    // Closes the settings window once it is shown, with OK or Cancel.
    void closeSettingsWindow(bool ok)
    {
        // The handler is registered before showPhoneSettings runs, so it can answer the modal
        // window that call opens.
        answerModals(this, {[ok](QWidget* modal) {
                         auto* window = qobject_cast<PhoneSettingsDialog*>(modal);
                         QVERIFY(window);
                         if (ok)
                             window->save();
                         else
                             window->reject();
                     }});
    }

private Q_SLOTS:
    void settingsReconnectAfterOkOnly()
    {
        TestHome home;
        SmsServerSettings settings;
        EngineEventLog log(settings);
        PhoneConnections connections(settings, log);
        QSignalSpy restarted(&connections, &PhoneConnections::connectionsRestarted);

        // Cancel comes first so that the file and the restart seen after OK can only come from
        // saving.
        closeSettingsWindow(false);
        QVERIFY(!showPhoneSettings(nullptr, connections));
        QCOMPARE(restarted.count(), 0);
        QVERIFY(!QFile::exists(settings.path()));

        closeSettingsWindow(true);
        QVERIFY(showPhoneSettings(nullptr, connections));
        QCOMPARE(restarted.count(), 1);
        QVERIFY(QFile::exists(settings.path()));
    }
};

QTEST_MAIN(TestPhoneCommands)
#include "tst_phonecommands.moc"
