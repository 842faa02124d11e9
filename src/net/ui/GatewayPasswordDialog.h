#pragma once

#include "net/GatewayPasswordChange.h"

#include <QDialog>
#include <QSqlDatabase>

class QLineEdit;
class QPushButton;

// "更改密码": changes the password of one gateway's account through the gateway's
// program-wide interface. The request runs away from the user-interface thread; the
// window stays open after the outcome.
class GatewayPasswordDialog : public QDialog
{
    Q_OBJECT

public:
    GatewayPasswordDialog(int gateway, const QSqlDatabase& db, QWidget* parent = nullptr);

    int gateway() const { return m_change.gateway(); }
    QLineEdit* edtOldPwd() const { return m_old; }
    QLineEdit* edtNewPwd() const { return m_new; }
    QLineEdit* edtNewAffirmPwd() const { return m_confirm; }
    QPushButton* btnModify() const { return m_modify; }
    QPushButton* btnCancel() const { return m_cancel; }
    bool busy() const { return m_busy; }

Q_SIGNALS:
    // A request to the gateway ended, with its outcome shown.
    void changeFinished();

private:
    void btnModifyClick();
    void showMessage(const GatewayPasswordChange::Message& message);

    GatewayPasswordChange m_change;
    QSqlDatabase m_db;
    QLineEdit* m_old;
    QLineEdit* m_new;
    QLineEdit* m_confirm;
    QPushButton* m_modify;
    QPushButton* m_cancel;
    bool m_busy = false;
};
