/*
 * Shows one gateway's settings in a property grid and saves them through GatewaySettingsForm. The
 * constructor builds four named rows and fills them from GatewaySettings::current() via
 * m_form.load. The two billing lengths have no row and are kept in members. accept() reads the
 * rows back by name, passes them to m_form.save, shows the outcome's message and closes only when
 * the outcome says saved.
 */
#include "GatewaySettingsDialog.h"

#include "net/GatewaySettings.h"
#include "util/ui/DialogService.h"
#include "util/ui/PropertyGrid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

GatewaySettingsDialog::GatewaySettingsDialog(int gateway, const QSqlDatabase& db, QWidget* parent)
    : QDialog(parent)
    , m_form(gateway)
    , m_db(db)
    , m_grid(new PropertyGrid(this))
    , m_ok(new QPushButton(QStringLiteral("确定"), this))
    , m_cancel(new QPushButton(QStringLiteral("取消"), this))
{
    setWindowTitle(QStringLiteral("短信网关设置"));
    setObjectName(QStringLiteral("TfrmNetCfg2"));
    // Each row name is the key that loadSettings and rows() use to write and read that row. The
    // names must match in all three places.
    m_grid->addRow(QStringLiteral("edUserName"), QStringLiteral("帐号"), PropertyEditorKind::Text);
    m_grid->addRow(QStringLiteral("edPasswd"), QStringLiteral("密码"), PropertyEditorKind::Password);
    m_grid->addRow(QStringLiteral("edSmsEnd"), QStringLiteral("短信后缀(单位简称)"),
                   PropertyEditorKind::Text);
    m_grid->addRow(QStringLiteral("edGatewayIp"), QStringLiteral("服务器地址(勿随意更改)"),
                   PropertyEditorKind::Text);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &GatewaySettingsDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &GatewaySettingsDialog::reject);
    resize(460, 220);
    // Loading comes after the rows are added, because setValue finds each row by its name.
    loadSettings();
}

void GatewaySettingsDialog::loadSettings()
{
    const GatewaySettingsForm::Rows shown = m_form.load(GatewaySettings::current());
    m_grid->setValue(m_grid->indexOf(QStringLiteral("edUserName")), shown.userName);
    m_grid->setValue(m_grid->indexOf(QStringLiteral("edPasswd")), shown.password);
    m_grid->setValue(m_grid->indexOf(QStringLiteral("edSmsEnd")), shown.smsSuffix);
    m_grid->setValue(m_grid->indexOf(QStringLiteral("edGatewayIp")), shown.address);
    // The loaded lengths replace the member defaults of 70 and 58. rows() sends them back
    // unchanged on save.
    m_phoneLength = shown.phoneLength;
    m_telLength = shown.telLength;
}

GatewaySettingsForm::Rows GatewaySettingsDialog::rows() const
{
    GatewaySettingsForm::Rows r;
    r.userName = m_grid->value(QStringLiteral("edUserName")).toString();
    r.password = m_grid->value(QStringLiteral("edPasswd")).toString();
    r.smsSuffix = m_grid->value(QStringLiteral("edSmsEnd")).toString();
    r.address = m_grid->value(QStringLiteral("edGatewayIp")).toString();
    r.phoneLength = m_phoneLength;
    r.telLength = m_telLength;
    return r;
}

void GatewaySettingsDialog::accept()
{
    // Called before rows() reads the grid, so a value still open in an editor is included.
    m_grid->postPendingEdits();
    const GatewaySettingsForm::Outcome outcome = m_form.save(m_db, rows());
    // A failed save shows the form's message as a warning and keeps the window open.
    // QDialog::accept runs only after a successful save.
    if (!outcome.saved) {
        dialogService().warning(this, QStringLiteral("提示"), outcome.message);
        return;
    }
    dialogService().information(this, QStringLiteral("提示"), outcome.message);
    QDialog::accept();
}
