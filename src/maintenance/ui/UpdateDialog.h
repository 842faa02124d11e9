#pragma once

#include "maintenance/UpdateController.h"

#include <QDialog>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

// "软件更新": shows what the update controller does and asks the user where it must.
// After a swap the program ends through quit.
class UpdateDialog : public QDialog
{
    Q_OBJECT

public:
    UpdateDialog(UpdateController::Settings settings, UpdateController::Timings timings,
                 std::function<void()> quit, QWidget* parent = nullptr);

    UpdateController& controller() { return m_controller; }
    QLabel* label1() const { return m_label1; }
    QProgressBar* progressBar1() const { return m_progressBar1; }
    QPushButton* button1() const { return m_button1; }

    void reject() override;

private:
    bool mayClose();
    void showProgress(qint64 value, qint64 total);
    void showDownloadFailure(UpdateDownload::Failure failure);

    UpdateController m_controller;
    std::function<void()> m_quit;
    QLabel* m_label1;
    QProgressBar* m_progressBar1;
    QPushButton* m_button1;
};
