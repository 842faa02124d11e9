#pragma once

#include "core/SendingMethod.h"
#include "messaging/SmsComposition.h"

#include <QDialog>
#include <QSqlDatabase>

class ComposeArea;
class QPushButton;

// The compose window "发送短信" ("TFrmSendSMS"): one text for many recipients, queued by
// " 发送(&S)", which reports how many were queued and closes the window. The opener sets
// the mode (and for a prepared text the text and recipients) before showing it; the
// holiday and birthday modes open with their greeting and ask before greeting a
// customer twice on one day.
class ComposeDialog : public QDialog
{
    Q_OBJECT

public:
    ComposeDialog(const QSqlDatabase& db, SmsComposition::Mode mode, SendingMethod method,
                  QWidget* parent = nullptr);

    ComposeArea* area() const { return m_area; }
    QPushButton* exitButton() const { return m_exit; }

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void opened();

    QSqlDatabase m_db;
    SmsComposition::Mode m_mode;
    SendingMethod m_method;
    ComposeArea* m_area;
    QPushButton* m_exit;
    bool m_opened = false;
};
