/*
 * Drives UpdateController without a window. start() or check() reads the version file from
 * UpdateFixture's local server and compares it with the running version, then either emits
 * upToDate or offers the update. acceptUpdate() downloads the package and its signature, verifies
 * them, and hands the swap to UpdateInstall. Tests follow the signals with QSignalSpy and read
 * state(), watching(), statusText() and closeRequested(); the last tells a window whether it may
 * close or must ask about cancelling. Faults come from the server's Delivery modes, a withdrawn
 * signature, an unreachable address, or an executable that cannot be replaced.
 */
#include "UpdateFixture.h"
#include "maintenance/UpdateController.h"
#include "maintenance/UpdateInstall.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

using Delivery = UpdateTestServer::Delivery;
using Failure = UpdateDownload::Failure;

// These declarations let QFETCH and QVariant carry the two enums, both as data columns and as
// signal arguments read with value<Failure>().
Q_DECLARE_METATYPE(Delivery)
Q_DECLARE_METATYPE(Failure)

class TestUpdateController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameVersionOffersNothing_data();
    void sameVersionOffersNothing();
    void otherVersionIsOfferedDownloadedVerifiedAndSwapped();
    void unreachableServerFailsTheCheck();
    void failedDownloadLeavesTheInstallation_data();
    void failedDownloadLeavesTheInstallation();
    void cancelLeavesTheInstallation();
    void packageInstallIsLeftToThePackageManager();

private:
    // Both Timings fields are zero, the same value the window tests pass. Every controller here
    // uses it.
    static UpdateController::Timings immediate() { return {0, 0}; }
};

void TestUpdateController::sameVersionOffersNothing_data()
{
    QTest::addColumn<QString>("serverVersion");
    QTest::newRow("same") << "1.0.0";
    // The running version is set to this string in lower case, so "1.0.0-RC" must still match
    // "1.0.0-rc".
    QTest::newRow("other case") << "1.0.0-RC";
}

void TestUpdateController::sameVersionOffersNothing()
{
    QFETCH(QString, serverVersion);
    UpdateFixture fixture;
    fixture.publish(UpdateFixture::newExecutable(), serverVersion);
    UpdateController::Settings settings = fixture.settings();
    settings.runningVersion = serverVersion.toLower();
    UpdateController controller(settings, immediate());
    QSignalSpy upToDate(&controller, &UpdateController::upToDate);
    QSignalSpy offered(&controller, &UpdateController::updateOffered);
    controller.start();
    QTRY_COMPARE(upToDate.count(), 1);
    QCOMPARE(offered.count(), 0);
    // An up-to-date check never requests the package.
    QCOMPARE(fixture.server.requestCount(QStringLiteral("VelmoraCrm.rar")), 0);
    QVERIFY(fixture.installationUnchanged());
}

void TestUpdateController::otherVersionIsOfferedDownloadedVerifiedAndSwapped()
{
    UpdateFixture fixture;
    // An older server version is offered all the same.
    fixture.publish(UpdateFixture::newExecutable(), QStringLiteral("0.9.0"));
    UpdateController controller(fixture.settings(), immediate());
    QSignalSpy offered(&controller, &UpdateController::updateOffered);
    QSignalSpy progress(&controller, &UpdateController::progressChanged);
    QSignalSpy swapped(&controller, &UpdateController::finishedSwap);
    controller.start();
    QTRY_COMPARE(offered.count(), 1);
    QCOMPARE(offered.constFirst().constFirst().toString(), QStringLiteral("0.9.0"));
    // The check keeps the server's version file in the home.
    QFile versionFile(fixture.home.filePath(QStringLiteral("version.txt")));
    QVERIFY(versionFile.open(QIODevice::ReadOnly));
    QVERIFY(versionFile.readAll().startsWith("0.9.0"));

    // acceptUpdate() turns watching on. Watching turns off again once the swap has finished.
    controller.acceptUpdate();
    QVERIFY(controller.watching());
    QTRY_COMPARE(swapped.count(), 1);
    QCOMPARE(swapped.constFirst().constFirst().toBool(), true);
    QCOMPARE(controller.statusText(), QStringLiteral("更新成功,请重新启动软件!"));
    QVERIFY(!controller.watching());
    QCOMPARE(fixture.installed(), UpdateFixture::newExecutable());
    // The swapped executable keeps its execute permission, and the old one stays at previousPath.
    QVERIFY(QFileInfo(fixture.executablePath).isExecutable());
    QFile previous(UpdateInstall::previousPath(fixture.executablePath));
    QVERIFY(previous.open(QIODevice::ReadOnly));
    QCOMPARE(previous.readAll(), UpdateFixture::oldExecutable());
    // The temporary download is gone after the swap.
    QVERIFY(!QFile::exists(UpdateDownload::downloadPath(fixture.home.path())));
    // The bar ends at the announced size.
    QCOMPARE(progress.constLast().at(0).toLongLong(), UpdateFixture::newExecutable().size());
    QCOMPARE(progress.constLast().at(1).toLongLong(), UpdateFixture::newExecutable().size());
}

void TestUpdateController::unreachableServerFailsTheCheck()
{
    UpdateFixture fixture;
    UpdateController::Settings settings = fixture.settings();
    // Nothing listens on port 1 of the loopback address, so the check fails.
    settings.updateAddress = QUrl(QStringLiteral("http://127.0.0.1:1/update/"));
    UpdateController controller(settings, immediate());
    QSignalSpy failed(&controller, &UpdateController::checkFailed);
    controller.check();
    // The check is disabled while a request is pending. checkFailed arrives later, and the state
    // returns to Idle.
    QVERIFY(!controller.checkEnabled());
    QTRY_COMPARE(failed.count(), 1);
    QCOMPARE(controller.state(), UpdateDownload::State::Idle);
    QVERIFY(fixture.installationUnchanged());
}

void TestUpdateController::failedDownloadLeavesTheInstallation_data()
{
    QTest::addColumn<QByteArray>("served");
    QTest::addColumn<Delivery>("delivery");
    QTest::addColumn<bool>("signaturePublished");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<Failure>("failure");
    const QByteArray good = UpdateFixture::newExecutable();
    QTest::newRow("signature of another file")
            << good + "tampered" << Delivery::Whole << true << 10000 << Failure::Verification;
    QTest::newRow("file cut short on the server")
            << good.left(good.size() - 100) << Delivery::Whole << true << 10000 << Failure::Verification;
    QTest::newRow("no signature published")
            << good << Delivery::Whole << false << 10000 << Failure::Verification;
    QTest::newRow("server gone mid-download")
            << good << Delivery::Vanish << true << 10000 << Failure::Network;
    // A 50 ms transfer timeout turns the stalled transfer into a network failure quickly. The
    // other rows use 10000 ms, so only their own fault makes them fail.
    QTest::newRow("server silent mid-download") << good << Delivery::Stall << true << 50 << Failure::Network;
}

void TestUpdateController::failedDownloadLeavesTheInstallation()
{
    QFETCH(QByteArray, served);
    QFETCH(Delivery, delivery);
    QFETCH(bool, signaturePublished);
    QFETCH(int, timeoutMs);
    QFETCH(Failure, failure);
    UpdateFixture fixture;
    // This is set before fixture.settings() is called, so the controller's settings carry the
    // timeout.
    fixture.transferTimeoutMs = timeoutMs;
    fixture.publish(UpdateFixture::newExecutable());
    fixture.server.publish(QStringLiteral("VelmoraCrm.rar"), served, delivery);
    if (!signaturePublished)
        fixture.server.withdraw(QStringLiteral("VelmoraCrm.rar.sig"));
    UpdateController controller(fixture.settings(), immediate());
    QSignalSpy failed(&controller, &UpdateController::downloadFailed);
    QSignalSpy swapped(&controller, &UpdateController::finishedSwap);
    // acceptUpdate() is called without start(), so the download begins without a version check.
    controller.acceptUpdate();
    QTRY_COMPARE(failed.count(), 1);
    QCOMPARE(failed.constFirst().constFirst().value<Failure>(), failure);
    QCOMPARE(controller.state(), UpdateDownload::State::Idle);
    QVERIFY(!controller.watching());
    QCOMPARE(swapped.count(), 0);
    // The download can still be running when downloadFailed arrives, hence QTRY.
    QTRY_VERIFY(!controller.download()->isRunning());
    QVERIFY(fixture.installationUnchanged());
    // After a failed download, closing is allowed without a question.
    QCOMPARE(controller.closeRequested(), UpdateController::CloseAnswer::Close);
}

void TestUpdateController::cancelLeavesTheInstallation()
{
    UpdateFixture fixture;
    fixture.publish(UpdateFixture::newExecutable());
    fixture.server.publish(QStringLiteral("VelmoraCrm.rar"), UpdateFixture::newExecutable(), Delivery::Stall);
    UpdateController controller(fixture.settings(), immediate());
    QSignalSpy progress(&controller, &UpdateController::progressChanged);
    QSignalSpy failed(&controller, &UpdateController::downloadFailed);
    controller.acceptUpdate();
    QTRY_VERIFY(!progress.isEmpty() && progress.constLast().at(0).toLongLong() > 0);
    // While bytes are arriving, a close request must ask before cancelling.
    QCOMPARE(controller.closeRequested(), UpdateController::CloseAnswer::AskCancel);

    controller.cancelDownload();
    // The status reads "cancelling" at once, and changes to "cancelled" only after the download
    // stops running.
    QCOMPARE(controller.statusText(), QStringLiteral("正在取消,请稍候"));
    QTRY_VERIFY(!controller.download()->isRunning());
    QCOMPARE(controller.statusText(), QStringLiteral("已取消, 请关闭"));
    QCOMPARE(controller.download()->failure(), Failure::Cancelled);
    // The watch was off: no network error follows a cancel.
    QCOMPARE(failed.count(), 0);
    QCOMPARE(controller.closeRequested(), UpdateController::CloseAnswer::Close);
    QVERIFY(fixture.installationUnchanged());
}

void TestUpdateController::packageInstallIsLeftToThePackageManager()
{
    UpdateFixture fixture;
    fixture.publish(UpdateFixture::newExecutable());
    UpdateController::Settings settings = fixture.settings();
    // Not a file of ours to replace (as an executable under /usr is not).
    settings.executablePath = fixture.home.filePath(QStringLiteral("no-such-folder/velmora-sms"));
    UpdateController controller(settings, immediate());
    // With no replaceable file, both updating and the check are disabled, and the status text
    // points to the package manager.
    QVERIFY(!controller.canUpdate());
    QVERIFY(!controller.checkEnabled());
    QVERIFY(controller.statusText().contains(QStringLiteral("软件包管理器")));
    controller.start();
    // start() arms no first check, and an explicit check() sends no request for the version file.
    QVERIFY(!controller.firstCheckArmed());
    controller.check();
    QCOMPARE(fixture.server.requestCount(QStringLiteral("version.txt")), 0);
}

QTEST_GUILESS_MAIN(TestUpdateController)
#include "tst_updatecontroller.moc"
