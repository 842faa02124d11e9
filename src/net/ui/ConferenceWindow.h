#pragma once

#include "CustomerPicking.h"
#include "net/ConferenceSession.h"

#include <QSqlDatabase>
#include <QTimer>
#include <QWidget>

class QComboBox;
class QPushButton;
class QTableView;

// "电话会议": rings the host and the participants into a conference, then follows
// their states until the host hangs up. Lives from start-up to the end; closing it
// hides it, and a running conference goes on being followed.
class ConferenceWindow : public QWidget
{
    Q_OBJECT

public:
    explicit ConferenceWindow(const QSqlDatabase& db, QWidget* parent = nullptr);

    void setCustomerPicker(CustomerPickFunction picker) { m_picker = std::move(picker); }
    // "查询" after the customer search closed with OK.
    void addPickedNumbers(const PickedCustomers& picked);

    // One tick of the state timer: asks for the states unless a query is still out.
    void poll();

    ConferenceSession& session() { return m_session; }
    QComboBox* cbLocalNbr() const { return m_cbLocalNbr; }
    QTableView* lsToNbr() const { return m_lsToNbr; }
    QPushButton* queryButton() const { return m_query; }
    QPushButton* inputButton() const { return m_input; }
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* clearButton() const { return m_clear; }
    QPushButton* startButton() const { return m_start; }
    QTimer* timer() { return &m_timer; }
    bool requestInFlight() const { return m_starting; }
    bool pollInFlight() const { return m_polling; }

Q_SIGNALS:
    // The conference request ended, with its outcome shown.
    void startFinished();
    // A state query ended and its states are shown.
    void pollFinished();

private:
    void btnInputClick();
    void btnQueryClick();
    void btnDeleteClick();
    void btnStartClick();
    void showHostNumbers();

    QSqlDatabase m_db;
    ConferenceSession m_session;
    CustomerPickFunction m_picker;
    QComboBox* m_cbLocalNbr;
    QTableView* m_lsToNbr;
    QPushButton* m_query;
    QPushButton* m_input;
    QPushButton* m_delete;
    QPushButton* m_clear;
    QPushButton* m_start;
    QTimer m_timer;
    bool m_starting = false;
    bool m_polling = false;
    // A failing state query is reported once, not at every tick.
    bool m_pollErrorShown = false;
};
