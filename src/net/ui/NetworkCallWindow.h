#pragma once

#include "CustomerPicking.h"
#include "net/NetworkCall.h"

#include <QSqlDatabase>
#include <QWidget>

class QComboBox;
class QPushButton;

// "网络电话": a call-back call between the local number and the other party's. Lives
// from start-up to the end; closing it hides it. Its dial() is the network dial the
// customer windows offer.
class NetworkCallWindow : public QWidget
{
    Q_OBJECT

public:
    explicit NetworkCallWindow(const QSqlDatabase& db, QWidget* parent = nullptr);
    // Saves the number histories.
    ~NetworkCallWindow() override;

    void setCustomerPicker(CustomerPickFunction picker) { m_picker = std::move(picker); }

    // The dial operation: a call-back between these numbers, without the window's
    // history and account checks.
    void dial(const QString& local, const QString& other);
    // The local number the window shows, which the customer windows dial from.
    QString localNumber() const;

    // "查询" after the customer search closed with OK.
    void addPickedNumbers(const PickedCustomers& picked);

    const NetworkCall& logic() const { return m_call; }
    QComboBox* cbLocalNbr() const { return m_cbLocalNbr; }
    QComboBox* cbToNbr() const { return m_cbToNbr; }
    QPushButton* dialButton() const { return m_dial; }
    QPushButton* queryButton() const { return m_query; }
    int callsInFlight() const { return m_callsInFlight; }

Q_SIGNALS:
    // A call request ended, with its outcome shown.
    void callFinished();

private:
    void btnDialClick();
    void btnQueryClick();
    // fromWindow: the window's button, which also keeps the histories.
    void startCall(const QString& local, const QString& other, bool fromWindow);
    void showHistories();

    QSqlDatabase m_db;
    NetworkCall m_call;
    CustomerPickFunction m_picker;
    QComboBox* m_cbLocalNbr;
    QComboBox* m_cbToNbr;
    QPushButton* m_query;
    QPushButton* m_dial;
    int m_callsInFlight = 0;
};
