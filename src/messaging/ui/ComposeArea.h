#pragma once

#include "messaging/SmsComposition.h"

#include <QSqlDatabase>
#include <QTimer>
#include <QWidget>
#include <memory>

class QCheckBox;
class QDateTimeEdit;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// The recipients box, the content, their counters, timed (and voice) sending and the
// buttons that fill them, with the send button that queues: the compose window and the
// SMS monitor each hold one, and differ in their messages and in what they write.
// Queuing runs a batch at a time between turns of the event loop, with a progress bar.
class ComposeArea : public QWidget
{
    Q_OBJECT

public:
    ComposeArea(const QSqlDatabase& db, SmsComposition::Place place, QWidget* parent = nullptr);
    ~ComposeArea() override;

    // Adds the number as a line of its own at the end of the recipients.
    void appendRecipient(const QString& number);
    void appendRecipients(const QStringList& numbers);
    void setRecipients(const QStringList& lines);
    QStringList recipientLines() const;
    void setContent(const QString& content);
    QString content() const;

    // The compose window's mode: which recipients the picker offers, which greeting
    // queuing marks.
    void setMode(SmsComposition::Mode mode) { m_mode = mode; }
    SmsComposition::Mode mode() const { return m_mode; }
    // The voice box is offered with the telecom gateway only.
    void setVoiceAvailable(bool available);
    // Sets the proposed time of timed sending to now, as a window does when it opens.
    void resetSendTime();

    // The commands of the buttons.
    void send();
    void importNumbers();
    void exportNumbers();
    void pickRecipients();
    void clearRecipients();
    void insertTemplate();
    void insertPhrase();

    bool isQueuing() const { return m_queue != nullptr; }

    QPlainTextEdit* recipientsBox() const { return m_recipients; }
    QGroupBox* recipientsFrame() const { return m_recipientsFrame; }
    QPlainTextEdit* contentBox() const { return m_memo; }
    QLabel* charCount() const { return m_lblCharCount; }
    QLabel* numberCount() const { return m_lbtotalcount; }
    QCheckBox* timedBox() const { return m_ckTime; }
    QDateTimeEdit* timeEdit() const { return m_edTime; }
    QCheckBox* voiceBox() const { return m_ckVoice; }
    QProgressBar* progressBar() const { return m_progress; }
    QPushButton* sendButton() const { return m_send; }
    QPushButton* templateButton() const { return m_template; }
    // The row of buttons, where the holder adds its own.
    QHBoxLayout* buttonRow() const { return m_buttonRow; }

Q_SIGNALS:
    // Queuing ended; summary is the text the place shows ("N 条成功加入发送列表!" ...).
    void queued(const QString& summary);

private:
    void recipientsChanged();
    void contentChanged();
    void voiceClicked(bool checked);
    void timedToggled(bool checked);
    void queueNextBatch();
    void finishQueuing();
    void setInputEnabled(bool enabled);
    int recipientCount() const;

    QSqlDatabase m_db;
    SmsComposition::Place m_place;
    SmsComposition::Mode m_mode = SmsComposition::Mode::Plain;
    std::optional<int> m_contentLimit;
    std::unique_ptr<SmsQueue> m_queue;
    QTimer m_batchTimer;

    QGroupBox* m_recipientsFrame;
    QPlainTextEdit* m_recipients;
    QPlainTextEdit* m_memo;
    QLabel* m_lblCharCount;
    QLabel* m_lbtotalcount;
    QCheckBox* m_ckTime;
    QDateTimeEdit* m_edTime;
    QCheckBox* m_ckVoice;
    QProgressBar* m_progress;
    QHBoxLayout* m_buttonRow;
    QPushButton* m_send;
    QPushButton* m_import;
    QPushButton* m_export;
    QPushButton* m_pick;
    QPushButton* m_clear;
    QPushButton* m_template;
    QPushButton* m_phrase;
};
