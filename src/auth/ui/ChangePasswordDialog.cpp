/*
 * Builds the password change form and turns the result of PasswordChange::apply into a message and
 * a next step. The check and the store both happen in m_change. The dialog only collects the three
 * texts and shows the caption and text PasswordChange gives for the outcome. It then either keeps
 * the form open, with focus placed for a retry, or accepts.
 */
#include "ChangePasswordDialog.h"

#include "util/ui/DialogService.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit* passwordBox(QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setEchoMode(QLineEdit::Password);
    // Each box stops input at the length PasswordChange declares, so longer text never reaches
    // apply.
    box->setMaxLength(PasswordChange::MaxLength);
    return box;
}

} // namespace

ChangePasswordDialog::ChangePasswordDialog(const QSqlDatabase& db, IniFile& conf, int userId, QWidget* parent)
    : QDialog(parent)
    , m_change(db, conf)
    , m_userId(userId)
{
    setObjectName(QStringLiteral("FrmPWDModify"));
    setWindowTitle(QStringLiteral("更改登录密码"));

    m_edOld = passwordBox(this);
    m_edNew = passwordBox(this);
    m_edConfirm = passwordBox(this);
    m_btnOk = new QPushButton(QStringLiteral("确定"), this);
    m_btnOk->setDefault(true);
    m_btnCancel = new QPushButton(QStringLiteral("取消"), this);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("旧密码："), m_edOld);
    fields->addRow(QStringLiteral("新密码："), m_edNew);
    fields->addRow(QStringLiteral("确认新密码："), m_edConfirm);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnOk);
    buttons->addWidget(m_btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(m_btnOk, &QPushButton::clicked, this, &ChangePasswordDialog::btnOkClick);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void ChangePasswordDialog::btnOkClick()
{
    using Outcome = PasswordChange::Outcome;
    const Outcome outcome = m_change.apply(m_userId, m_edOld->text(), m_edNew->text(), m_edConfirm->text());
    const QString caption = PasswordChange::messageCaption();
    const QString text = PasswordChange::message(outcome);
    switch (outcome) {
    case Outcome::WrongOldPassword:
        dialogService().error(this, caption, text);
        // The entered texts stay, so only the old password needs retyping.
        m_edOld->setFocus();
        return;
    case Outcome::Mismatch:
        dialogService().error(this, caption, text);
        // Both new fields are emptied, because either one could hold the typo.
        m_edNew->clear();
        m_edConfirm->clear();
        m_edNew->setFocus();
        return;
    // Nothing is cleared or refocused, so the user may press OK again with the same input.
    case Outcome::Failed:
        dialogService().error(this, caption, text);
        return;
    case Outcome::Changed:
        dialogService().information(this, caption, text);
        accept();
        return;
    }
}
