#pragma once

#include "app/AppDataModule.h"
#include "app/ui/MainWindow.h"
#include "core/AppConfig.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class QTimer;
class QWidget;

// The program's start-up as far as the main window, in the program home of the test
// (a TestHome), with a login that succeeds as the given user or, when userId is
// negative, is left. The window is made, not started: call form->startUp().
struct MainWindowFixture
{
    explicit MainWindowFixture(int userId = 0, const QString& userName = QStringLiteral("admin"));
    ~MainWindowFixture();

    AppConfig config;
    AppDataModule dm;
    bool dmOpened = false;
    std::unique_ptr<MainWindow> form;
    // What the login was given, and what runs during it.
    QString loginProductName;
    bool loginAdminPasswordEmpty = false;
    std::function<void()> duringLogin;
    // Web pages and documents the window asked to open.
    QList<QUrl> openedUrls;
    // What the opener answers: whether the desktop took the address.
    bool urlsTaken = true;
};

// Answers the modal windows as they come up, one action each in order, and ends when
// every action ran. The timer belongs to owner.
QTimer* answerModals(QObject* owner, QList<std::function<void(QWidget*)>> actions);
// Closes the next modal window that comes up.
void closeNextModal(QObject* owner);
