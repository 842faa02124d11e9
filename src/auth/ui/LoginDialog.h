#pragma once

#include "auth/LoginController.h"

#include <QDialog>

class IniFile;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The login window. exec() returns Accepted once LoginSession::current() is set and
// Rejected when the program is to end ("退出", or the third wrong password). The user
// cannot close it any other way, and it can be dragged by any free point of its surface.
class LoginDialog : public QDialog
{
    Q_OBJECT

public:
    // databaseError: why db could not be opened, shown after "无法读取用户资料：".
    LoginDialog(const QSqlDatabase& db, const QString& databaseError, IniFile& conf,
                const QString& productName, bool adminPasswordEmpty, QWidget* parent = nullptr);
    ~LoginDialog() override;

    // The login window while one exists, so that a second start of the program can
    // bring it forward.
    static LoginDialog* activeInstance();

    const LoginController& controller() const { return m_controller; }

    QComboBox* cbUserName() const { return m_cbUserName; }
    QLineEdit* edPassword() const { return m_edPassword; }
    QCheckBox* cbAutoLogin() const { return m_cbAutoLogin; }
    QPushButton* btnLogin() const { return m_btnLogin; }
    QPushButton* btnExit() const { return m_btnExit; }
    QLabel* lbHint() const { return m_lbHint; }

public Q_SLOTS:
    // Closing by the window manager or Escape is refused.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void btnLoginClick();
    void btnExitClick();

    LoginController m_controller;
    QComboBox* m_cbUserName = nullptr;
    QLineEdit* m_edPassword = nullptr;
    QCheckBox* m_cbAutoLogin = nullptr;
    QPushButton* m_btnLogin = nullptr;
    QPushButton* m_btnExit = nullptr;
    QLabel* m_lbHint = nullptr;
};
