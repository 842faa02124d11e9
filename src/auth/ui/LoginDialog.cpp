/*
 * Builds the login window and drives one login attempt per button press through LoginController,
 * which checks the name and password and reports an Outcome. The dialog keeps a file-level pointer
 * to the live instance for activeInstance(). It filters Enter in the name and password fields to
 * move focus forward. It refuses every way out except the exit button and a TooManyAttempts
 * outcome, both of which call done(Rejected) directly. A database error met while the controller
 * was built is shown once, from the constructor.
 */
#include "LoginDialog.h"

#include "util/ui/DialogService.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// Set at the end of the constructor and cleared by the destructor only if it still points to that
// dialog, so an older instance going away does not unset a newer one.
LoginDialog* s_activeInstance = nullptr;

bool isEnterKey(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

LoginDialog::LoginDialog(const QSqlDatabase& db, const QString& databaseError, IniFile& conf,
                         const QString& productName, bool adminPasswordEmpty, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_controller(db, conf, databaseError)
{
    setObjectName(QStringLiteral("FrmLogin"));
    setWindowTitle(QStringLiteral("登录") + productName);

    m_cbUserName = new QComboBox(this);
    m_cbUserName->setEditable(false);
    m_cbUserName->addItems(m_controller.userNames());
    if (m_cbUserName->count() > 0)
        m_cbUserName->setCurrentIndex(0);

    m_edPassword = new QLineEdit(this);
    m_edPassword->setEchoMode(QLineEdit::Password);

    m_cbAutoLogin = new QCheckBox(QStringLiteral("自动登录"), this);
    m_cbAutoLogin->setChecked(false);

    m_lbHint = new QLabel(LoginController::emptyAdministratorPasswordHint(), this);
    // The hint about an empty administrator password appears only when the caller says so; the
    // dialog does not check it itself.
    m_lbHint->setVisible(adminPasswordEmpty);

    m_btnLogin = new QPushButton(QStringLiteral("登录(&L)"), this);
    m_btnLogin->setDefault(true);
    m_btnExit = new QPushButton(QStringLiteral("退出"), this);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("用户名称："), m_cbUserName);
    fields->addRow(QStringLiteral("用户密码："), m_edPassword);
    fields->addRow(QString(), m_cbAutoLogin);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnLogin);
    buttons->addWidget(m_btnExit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(m_lbHint);
    layout->addLayout(buttons);
    setMinimumWidth(340);

    m_cbUserName->installEventFilter(this);
    m_edPassword->installEventFilter(this);
    connect(m_btnLogin, &QPushButton::clicked, this, &LoginDialog::btnLoginClick);
    connect(m_btnExit, &QPushButton::clicked, this, &LoginDialog::btnExitClick);

    if (!m_controller.errorText().isEmpty())
        dialogService().error(this, LoginController::messageCaption(),
                              LoginController::message(LoginController::Outcome::DatabaseError)
                                      + m_controller.errorText());
    // Assigned after the error message above, so activeInstance() returns null while that message
    // is open.
    s_activeInstance = this;
}

LoginDialog::~LoginDialog()
{
    if (s_activeInstance == this)
        s_activeInstance = nullptr;
}

LoginDialog* LoginDialog::activeInstance()
{
    return s_activeInstance;
}

bool LoginDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (isEnterKey(event)) {
        // Enter on a non-blank name moves focus to the password and is consumed; on a blank name
        // the key passes on as usual.
        if (watched == m_cbUserName && !LoginController::isNameBlank(m_cbUserName->currentText())) {
            m_edPassword->setFocus();
            return true;
        }
        // A whitespace-only password counts as empty here, so Enter on it is not consumed. Enter
        // on a real password only moves focus to the login button; it does not press it.
        if (watched == m_edPassword && !m_edPassword->text().trimmed().isEmpty()) {
            m_btnLogin->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void LoginDialog::btnLoginClick()
{
    using Outcome = LoginController::Outcome;
    DialogService& dialogs = dialogService();
    const QString userName = m_cbUserName->currentText();
    if (LoginController::isNameBlank(userName)) {
        dialogs.warning(this, LoginController::messageCaption(),
                        LoginController::message(Outcome::EmptyName));
        m_cbUserName->setFocus();
        return;
    }
    // Declining the remember question unchecks the box, so submit below receives false for it.
    if (m_cbAutoLogin->isChecked()) {
        if (dialogs.question(this, LoginController::confirmationCaption(),
                             LoginController::rememberQuestion()))
            dialogs.information(this, LoginController::informationCaption(), LoginController::rememberNote());
        else
            m_cbAutoLogin->setChecked(false);
    }

    // Checking a password takes a noticeable moment on purpose. The one pass of
    // events lets the wait cursor show before the check holds this thread; nothing is
    // waited for here.
    m_btnLogin->setCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();
    const Outcome outcome = m_controller.submit(userName, m_edPassword->text(), m_cbAutoLogin->isChecked());
    m_btnLogin->unsetCursor();

    switch (outcome) {
    case Outcome::LoggedIn:
        accept();
        return;
    case Outcome::EmptyName:
    case Outcome::UnknownUser:
        dialogs.warning(this, LoginController::messageCaption(), LoginController::message(outcome));
        // A remember request is dropped whenever the name is rejected.
        m_cbAutoLogin->setChecked(false);
        m_cbUserName->setFocus();
        return;
    case Outcome::DatabaseError:
        dialogs.error(this, LoginController::messageCaption(),
                      LoginController::message(outcome) + m_controller.errorText());
        return;
    case Outcome::TooManyAttempts:
        dialogs.warning(this, LoginController::messageCaption(), LoginController::message(outcome));
        m_cbAutoLogin->setChecked(false);
        // done() is called directly because reject() is overridden to do nothing.
        done(QDialog::Rejected);
        return;
    case Outcome::WrongPassword:
        dialogs.warning(this, LoginController::messageCaption(), LoginController::message(outcome));
        m_edPassword->clear();
        m_edPassword->setFocus();
        return;
    }
}

void LoginDialog::btnExitClick()
{
    done(QDialog::Rejected);
}

// Escape and close requests arrive here and are ignored; leaving goes through done() instead.
void LoginDialog::reject() {}

void LoginDialog::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

void LoginDialog::mousePressEvent(QMouseEvent* event)
{
    // startSystemMove hands the drag to the window system. When there is no window handle or the
    // platform refuses, the press goes to the base class instead.
    if (event->button() == Qt::LeftButton && windowHandle() && windowHandle()->startSystemMove()) {
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}
