/*
 * Declares the password change dialog. It holds its own PasswordChange bound to the database and
 * configuration, plus the user id given at construction, which every OK press passes to that
 * change. The accessors expose the child widgets, which the dialog creates as its children.
 */
#pragma once

#include "auth/PasswordChange.h"

#include <QDialog>

class IniFile;
class QLineEdit;
class QPushButton;

// "更改登录密码": the logged-in user changes the own password. Accepted once the
// new password is stored.
class ChangePasswordDialog : public QDialog
{
    Q_OBJECT

public:
    ChangePasswordDialog(const QSqlDatabase& db, IniFile& conf, int userId, QWidget* parent = nullptr);

    QLineEdit* edOldPassword() const { return m_edOld; }
    QLineEdit* edNewPassword() const { return m_edNew; }
    QLineEdit* edConfirmPassword() const { return m_edConfirm; }
    QPushButton* btnOk() const { return m_btnOk; }
    QPushButton* btnCancel() const { return m_btnCancel; }

private:
    void btnOkClick();

    PasswordChange m_change;
    int m_userId;
    QLineEdit* m_edOld = nullptr;
    QLineEdit* m_edNew = nullptr;
    QLineEdit* m_edConfirm = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;
};
