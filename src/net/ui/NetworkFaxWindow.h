#pragma once

#include "CustomerPicking.h"
#include "net/FaxSubmission.h"

#include <QSqlDatabase>
#include <QWidget>

class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;

// "发送网络传真": uploads a document and has the gateway fax it to a list of numbers,
// at once or at a chosen time. Lives from start-up to the end; closing it hides it.
class NetworkFaxWindow : public QWidget
{
    Q_OBJECT

public:
    explicit NetworkFaxWindow(const QSqlDatabase& db, QWidget* parent = nullptr);

    void setCustomerPicker(CustomerPickFunction picker) { m_picker = std::move(picker); }
    // "查询" after the customer search closed with OK.
    void addPickedNumbers(const PickedCustomers& picked);

    FaxSubmission& submission() { return m_fax; }
    QLineEdit* edSubject() const { return m_edSubject; }
    QLineEdit* edFileName() const { return m_edFileName; }
    QPushButton* browseButton() const { return m_browse; }
    QTableView* lsToNbr() const { return m_lsToNbr; }
    QPushButton* queryButton() const { return m_query; }
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* inputButton() const { return m_input; }
    QPushButton* importButton() const { return m_import; }
    QPushButton* clearButton() const { return m_clear; }
    QCheckBox* timedBox() const { return m_timed; }
    QDateTimeEdit* edTime() const { return m_edTime; }
    QPushButton* sendButton() const { return m_send; }
    QLabel* lbUpload() const { return m_lbUpload; }
    bool busy() const { return m_busy; }

Q_SIGNALS:
    // A send ended, with its outcome shown.
    void sendFinished();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void btnBrowseClick();
    void btnInputClick();
    void btnQueryClick();
    void btnDeleteClick();
    void btnImportClick();
    void cbTimedClick(bool checked);
    void btnSendClick();
    void sendUploaded(const FaxSubmission::Job& job, const QString& reference);
    void showProgress(const QString& text);
    void endProgress();

    QSqlDatabase m_db;
    FaxSubmission m_fax;
    CustomerPickFunction m_picker;
    QLineEdit* m_edSubject;
    QLineEdit* m_edFileName;
    QPushButton* m_browse;
    QTableView* m_lsToNbr;
    QPushButton* m_query;
    QPushButton* m_delete;
    QPushButton* m_input;
    QPushButton* m_import;
    QPushButton* m_clear;
    QCheckBox* m_timed;
    QDateTimeEdit* m_edTime;
    QPushButton* m_send;
    QProgressBar* m_progress;
    QLabel* m_lbUpload;
    bool m_busy = false;
};
