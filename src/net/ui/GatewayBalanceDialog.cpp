/*
 * Dialog that asks for one gateway's account balance when its button is pressed. The query runs on
 * a background thread with a copy of the current gateway settings. The balance or an error is
 * shown when it returns, and queryFinished is emitted after either outcome.
 */
#include "GatewayBalanceDialog.h"

#include "net/BackgroundCall.h"
#include "net/BalanceQuery.h"
#include "net/GatewaySettings.h"
#include "util/ui/DialogService.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

GatewayBalanceDialog::GatewayBalanceDialog(int gateway, QWidget* parent)
    : QDialog(parent)
    , m_gateway(gateway == 2 ? 2 : 1)
    , m_lbBalance(new QLabel(this))
    , m_query(new QPushButton(QStringLiteral("查询余额"), this))
{
    setWindowTitle(QStringLiteral("余额查询，请点击查询余额按钮"));
    setObjectName(QStringLiteral("TfrmBalance"));
    m_lbBalance->setObjectName(QStringLiteral("lbBalance"));
    m_lbBalance->setMinimumWidth(120);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("余额："), this));
    row->addWidget(m_lbBalance);
    row->addWidget(new QLabel(QStringLiteral("元"), this));
    row->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(new QLabel(QStringLiteral("请点击“查询余额”按钮，查询最新的帐户余额。"), this));
    layout->addWidget(m_query, 0, Qt::AlignRight);
    connect(m_query, &QPushButton::clicked, this, &GatewayBalanceDialog::btnQueryClick);
}

void GatewayBalanceDialog::btnQueryClick()
{
    // Drops a second press while a query is out.
    if (m_busy)
        return;
    m_busy = true;
    m_query->setEnabled(false);
    m_lbBalance->setText(QStringLiteral("正在查询，请稍候..."));
    setCursor(Qt::BusyCursor);

    // Settings are read on the GUI thread, and the worker lambda captures copies of them and of
    // the gateway number.
    const GatewaySettings settings = GatewaySettings::current();
    const int gateway = m_gateway;
    auto balance = std::make_shared<QString>();
    BackgroundCall::run(
            this, [=] { *balance = BalanceQuery::run(gateway, settings); },
            [this, balance](const std::optional<SoapError>& error) {
                m_busy = false;
                m_query->setEnabled(true);
                unsetCursor();
                // On error the waiting text is cleared rather than left standing, and the message
                // goes to a dialog.
                m_lbBalance->setText(error ? QString() : *balance);
                if (error)
                    dialogService().error(this, QStringLiteral("系统提示："), error->message());
                Q_EMIT queryFinished();
            });
}
