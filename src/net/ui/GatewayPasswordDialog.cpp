/*
 * Builds the password-change window for one gateway and runs the change. btnModifyClick checks the
 * typed passwords through GatewayPasswordChange, then passes the request to BackgroundCall with a
 * copy of the change object and a shared result code. When the background work ends, the
 * completion re-enables the button. It then either reports a transport error or lets
 * m_change.apply record the outcome in the database and choose a message, and it emits
 * changeFinished. m_busy blocks a second request while one is running.
 */
#include "GatewayPasswordDialog.h"

#include "net/BackgroundCall.h"
#include "util/ui/DialogService.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {

// Each password field masks what is typed and accepts at most 30 characters.
QLineEdit* passwordEdit(QWidget* parent, const QString& name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(30);
    return edit;
}

} // namespace

GatewayPasswordDialog::GatewayPasswordDialog(int gateway, const QSqlDatabase& db, QWidget* parent)
    : QDialog(parent)
    , m_change(gateway)
    , m_db(db)
    , m_old(passwordEdit(this, QStringLiteral("edtOldPwd")))
    , m_new(passwordEdit(this, QStringLiteral("edtNewPwd")))
    , m_confirm(passwordEdit(this, QStringLiteral("edtNewAffirmPwd")))
    , m_modify(new QPushButton(QStringLiteral("确定"), this))
    , m_cancel(new QPushButton(QStringLiteral("取消"), this))
{
    setWindowTitle(QStringLiteral("更改密码"));
    setObjectName(QStringLiteral("TFrmNetPWDModify"));
    m_modify->setObjectName(QStringLiteral("btnModify"));
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("旧密码："), m_old);
    form->addRow(QStringLiteral("新密码："), m_new);
    form->addRow(QStringLiteral("确认新密码："), m_confirm);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_modify);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    m_modify->setDefault(true);
    connect(m_modify, &QPushButton::clicked, this, &GatewayPasswordDialog::btnModifyClick);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Maps the message's icon to the matching dialogService call. An icon outside these three cases
// shows nothing.
void GatewayPasswordDialog::showMessage(const GatewayPasswordChange::Message& message)
{
    switch (message.icon) {
    case GatewayPasswordChange::Icon::Information:
        dialogService().information(this, message.caption, message.text);
        break;
    case GatewayPasswordChange::Icon::Warning:
        dialogService().warning(this, message.caption, message.text);
        break;
    case GatewayPasswordChange::Icon::Error:
        dialogService().error(this, message.caption, message.text);
        break;
    }
}

void GatewayPasswordDialog::btnModifyClick()
{
    // A click while a request is running is ignored, so at most one request to the gateway is in
    // flight.
    if (m_busy)
        return;
    const QString oldPassword = m_old->text();
    const QString newPassword = m_new->text();
    using Problem = GatewayPasswordChange::Problem;
    // Only the new password and its confirmation are checked here. The old password is sent
    // exactly as typed.
    const Problem problem = m_change.check(newPassword, m_confirm->text());
    if (problem != Problem::None) {
        showMessage(GatewayPasswordChange::messageFor(problem));
        // On a mismatch both new-password fields are cleared so they must be typed again. For
        // every problem except NotConnected, focus returns to the new-password field.
        if (problem == Problem::Mismatch) {
            m_new->clear();
            m_confirm->clear();
        }
        if (problem != Problem::NotConnected)
            m_new->setFocus();
        return;
    }

    m_busy = true;
    m_modify->setEnabled(false);
    setCursor(Qt::BusyCursor);
    // The result code is a shared int, so the background lambda writes the same value the
    // completion later reads. The background side works on a local copy of m_change, not on the
    // dialog's member.
    auto code = std::make_shared<int>(0);
    const GatewayPasswordChange change = m_change;
    BackgroundCall::run(
            this, [=] { *code = change.call(oldPassword, newPassword); },
            [this, code, newPassword](const std::optional<SoapError>& error) {
                // The busy state is cleared before anything is reported, so the user can try again
                // after an error. apply runs only when the transport succeeded and may return no
                // message. changeFinished is emitted in every case.
                m_busy = false;
                m_modify->setEnabled(true);
                unsetCursor();
                if (error) {
                    dialogService().error(this, QStringLiteral("系统提示："), error->message());
                } else if (const auto message = m_change.apply(m_db, *code, newPassword)) {
                    showMessage(*message);
                }
                Q_EMIT changeFinished();
            });
}
