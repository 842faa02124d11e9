#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// "余额查询": asks the gateway for the account balance when the button is pressed. The
// query runs away from the user-interface thread; the window shows that it waits.
class GatewayBalanceDialog : public QDialog
{
    Q_OBJECT

public:
    explicit GatewayBalanceDialog(int gateway, QWidget* parent = nullptr);

    int gateway() const { return m_gateway; }
    QLabel* lbBalance() const { return m_lbBalance; }
    QPushButton* queryButton() const { return m_query; }
    bool busy() const { return m_busy; }

Q_SIGNALS:
    // The query ended, with the balance shown or the error reported.
    void queryFinished();

private:
    void btnQueryClick();

    int m_gateway;
    QLabel* m_lbBalance;
    QPushButton* m_query;
    bool m_busy = false;
};
