/*
 * Builds the compose panel shared by the window and the monitor, and runs sending. Text changes in
 * the recipients and content boxes refresh the counters, and the voice box sets an optional length
 * limit that contentChanged() enforces. send() checks the input through SmsComposition, creates an
 * SmsQueue and starts a zero-interval single-shot timer; each timeout runs one step of
 * queueStepLines lines, asks the user when the queue stops on a question, and re-arms the timer
 * until the step reports Done. While m_queue exists the inputs are disabled and send() does
 * nothing; finishQueuing() drops the queue, restores the inputs and emits queued().
 */
#include "ComposeArea.h"

#include "PhraseLibraryDialog.h"
#include "RecipientPickerDialog.h"
#include "TemplatePickerDialog.h"
#include "util/Clock.h"
#include "util/ui/DialogService.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {

const QString notice = QStringLiteral("提示");

// Lines queued between two turns of the event loop: a few tens of milliseconds of work
// on a large database. The rows are committed in larger batches: a commit writes every
// index page its rows touched, and small batches write the same pages again and again.
constexpr int queueStepLines = 500;
constexpr int queueCommitRows = 10000;

QPushButton* makeButton(const char* name, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

// The lines an import could not read, to look at.
void showFailedLines(QWidget* parent, const QStringList& lines)
{
    // Non-modal and deleted when closed, so importNumbers() returns while the list stays open and
    // no pointer to it is kept.
    auto* dialog = new QDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("FailedNumbersDialog"));
    dialog->setWindowTitle(QStringLiteral("导入失败的号码列表"));
    auto* text = new QPlainTextEdit(lines.join(QLatin1Char('\n')), dialog);
    text->setReadOnly(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("关闭"));
    // The Close button reports rejected, which closes the window through reject().
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(text);
    layout->addWidget(buttons);
    dialog->resize(360, 420);
    dialog->show();
}

} // namespace

ComposeArea::ComposeArea(const QSqlDatabase& db, SmsComposition::Place place, QWidget* parent)
    : QWidget(parent)
    , m_db(db)
    , m_place(place)
    , m_recipientsFrame(new QGroupBox(this))
    , m_recipients(new QPlainTextEdit(this))
    , m_memo(new QPlainTextEdit(this))
    , m_lblCharCount(new QLabel(this))
    , m_lbtotalcount(new QLabel(this))
    , m_ckTime(new QCheckBox(QStringLiteral("定时发送"), this))
    , m_edTime(new QDateTimeEdit(this))
    , m_ckVoice(new QCheckBox(QStringLiteral("发送语音短信"), this))
    , m_progress(new QProgressBar(this))
    , m_buttonRow(new QHBoxLayout)
{
    // The placement decides captions here, which counter shows and, later, what send() and
    // clearRecipients() ask.
    const bool window = place == SmsComposition::Place::Window;
    setObjectName(QStringLiteral("ComposeArea"));
    // Made in the body rather than the initializer list because the captions depend on the
    // placement.
    m_send = makeButton("OKButton", window ? QStringLiteral(" 发送(&S)") : QStringLiteral("发送短信(&S)"),
                        this);
    m_import = makeButton("bsSkinButton1", QStringLiteral("导入号码"), this);
    m_export = makeButton("bsSkinButton4", QStringLiteral("导出号码"), this);
    m_pick = makeButton("Button3", QStringLiteral("选择收信人"), this);
    m_clear = makeButton("bsSkinButton2", QStringLiteral("清空收信人"), this);
    m_template = makeButton("btSelTemplate", window ? QStringLiteral("插入模板") : QStringLiteral("加入模板"),
                            this);
    m_phrase = makeButton("bsSkinButton3", window ? QStringLiteral("插入短语") : QStringLiteral("加入短语"),
                          this);
    m_export->hide();

    m_recipients->setObjectName(QStringLiteral("RecipientsListBox"));
    m_recipients->setToolTip(QStringLiteral("一行一个号码"));
    // Without wrapping each number stays on one visible line, as the one-number-per-line tooltip
    // asks.
    m_recipients->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_memo->setObjectName(QStringLiteral("Memo"));
    m_memo->setToolTip(QStringLiteral("发手机70个字／条，小灵通58个字／条，超过字数软件会自动拆分多条"));
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_lblCharCount->setObjectName(QStringLiteral("lblCharCount"));
    m_lbtotalcount->setObjectName(QStringLiteral("lbtotalcount"));
    // Only the monitor shows this count; the window puts the count in the frame title instead
    // (recipientsChanged()).
    m_lbtotalcount->setVisible(!window);
    m_ckTime->setObjectName(QStringLiteral("ckTime"));
    m_edTime->setObjectName(QStringLiteral("edTime"));
    m_edTime->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    m_edTime->setCalendarPopup(true);
    // Disabled until the timed box is ticked; timedToggled() and setInputEnabled() keep it tied to
    // that box.
    m_edTime->setEnabled(false);
    m_ckVoice->setObjectName(QStringLiteral("ckVoice"));
    m_ckVoice->hide();
    m_progress->setObjectName(QStringLiteral("pbQueuing"));
    m_progress->hide();
    m_recipientsFrame->setObjectName(QStringLiteral("RecipientsFrame"));

    auto* recipientsLayout = new QVBoxLayout(m_recipientsFrame);
    recipientsLayout->addWidget(m_recipients);
    auto* recipientButtons = new QHBoxLayout;
    recipientButtons->addWidget(m_pick);
    recipientButtons->addWidget(m_import);
    recipientButtons->addWidget(m_clear);
    recipientButtons->addWidget(m_export);
    recipientButtons->addWidget(m_lbtotalcount);
    recipientsLayout->addLayout(recipientButtons);

    auto* contentFrame = new QGroupBox(QStringLiteral("短信内容"), this);
    auto* contentLayout = new QVBoxLayout(contentFrame);
    contentLayout->addWidget(m_memo);
    auto* contentRow = new QHBoxLayout;
    contentRow->addWidget(m_lblCharCount);
    contentRow->addStretch(1);
    contentRow->addWidget(m_phrase);
    contentRow->addWidget(m_template);
    contentLayout->addLayout(contentRow);
    auto* timeRow = new QHBoxLayout;
    timeRow->addWidget(m_ckTime);
    timeRow->addWidget(m_edTime);
    timeRow->addWidget(m_ckVoice);
    timeRow->addStretch(1);
    contentLayout->addLayout(timeRow);

    auto* top = new QHBoxLayout;
    top->addWidget(m_recipientsFrame, 2);
    top->addWidget(contentFrame, 3);
    m_buttonRow->addWidget(m_progress, 1);
    m_buttonRow->addStretch(1);
    // Holders add their own buttons to this row, after the send button.
    m_buttonRow->addWidget(m_send);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top, 1);
    layout->addLayout(m_buttonRow);

    // Single-shot with interval 0: each start() runs queueNextBatch() once, on the next turn of
    // the event loop, so painting and input are handled between batches.
    m_batchTimer.setSingleShot(true);
    m_batchTimer.setInterval(0);
    connect(&m_batchTimer, &QTimer::timeout, this, &ComposeArea::queueNextBatch);
    connect(m_recipients, &QPlainTextEdit::textChanged, this, &ComposeArea::recipientsChanged);
    connect(m_memo, &QPlainTextEdit::textChanged, this, &ComposeArea::contentChanged);
    connect(m_ckVoice, &QCheckBox::clicked, this, &ComposeArea::voiceClicked);
    connect(m_ckTime, &QCheckBox::toggled, this, &ComposeArea::timedToggled);
    connect(m_send, &QPushButton::clicked, this, &ComposeArea::send);
    connect(m_import, &QPushButton::clicked, this, &ComposeArea::importNumbers);
    connect(m_export, &QPushButton::clicked, this, &ComposeArea::exportNumbers);
    connect(m_pick, &QPushButton::clicked, this, &ComposeArea::pickRecipients);
    connect(m_clear, &QPushButton::clicked, this, &ComposeArea::clearRecipients);
    connect(m_template, &QPushButton::clicked, this, &ComposeArea::insertTemplate);
    connect(m_phrase, &QPushButton::clicked, this, &ComposeArea::insertPhrase);
    // Run once here so the time, the counters and the caption are right before any text change
    // fires the signals.
    resetSendTime();
    recipientsChanged();
    contentChanged();
}

ComposeArea::~ComposeArea() = default;

int ComposeArea::recipientCount() const
{
    // The box's lines as the user sees them: a final line break opens no new line.
    const QTextDocument* document = m_recipients->document();
    const int blocks = document->blockCount();
    // An empty box still holds one empty block and counts 0; "a\n" has two blocks, the last empty,
    // and counts 1; "a\nb" counts 2.
    return document->lastBlock().text().isEmpty() ? blocks - 1 : blocks;
}

void ComposeArea::appendRecipient(const QString& number)
{
    appendRecipients({number});
}

void ComposeArea::appendRecipients(const QStringList& numbers)
{
    if (numbers.isEmpty())
        return;
    QString text = m_recipients->toPlainText();
    // A break is added only when the last line is not already ended: "a" plus ["b","c"] becomes
    // "a\nb\nc", and "a\n" gets no second break.
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    text += numbers.join(QLatin1Char('\n'));
    // Replacing the whole text fires textChanged once, which refreshes the counters.
    m_recipients->setPlainText(text);
}

void ComposeArea::setRecipients(const QStringList& lines)
{
    m_recipients->setPlainText(lines.join(QLatin1Char('\n')));
}

QStringList ComposeArea::recipientLines() const
{
    return SmsComposition::lines(m_recipients->toPlainText());
}

void ComposeArea::setContent(const QString& content)
{
    m_memo->setPlainText(content);
}

QString ComposeArea::content() const
{
    return m_memo->toPlainText();
}

void ComposeArea::setVoiceAvailable(bool available)
{
    m_ckVoice->setVisible(available);
    // Unticked whenever it is hidden; send() also counts the box only while it is visible.
    if (!available)
        m_ckVoice->setChecked(false);
}

void ComposeArea::resetSendTime()
{
    m_edTime->setDateTime(Clock::now());
}

void ComposeArea::recipientsChanged()
{
    const int count = recipientCount();
    if (m_place == SmsComposition::Place::Window)
        m_recipientsFrame->setTitle(SmsComposition::recipientsFrameCaption(count));
    m_lbtotalcount->setText(SmsComposition::numberCountText(count));
}

void ComposeArea::contentChanged()
{
    // characterCount() includes the document's closing paragraph separator, hence the minus one.
    // The cut runs with the box's signals blocked so that setPlainText() does not re-enter this
    // method, and the cursor goes to the end, where typing resumes.
    if (m_contentLimit && m_memo->document()->characterCount() - 1 > *m_contentLimit) {
        const QSignalBlocker blocker(m_memo);
        m_memo->setPlainText(m_memo->toPlainText().left(*m_contentLimit));
        m_memo->moveCursor(QTextCursor::End);
    }
    m_lblCharCount->setText(SmsComposition::charCountText(m_memo->toPlainText()));
}

void ComposeArea::voiceClicked(bool checked)
{
    // An empty limit means none; calling contentChanged() at once cuts a text already over the new
    // limit.
    m_contentLimit = SmsComposition::contentLimit(checked);
    contentChanged();
}

void ComposeArea::timedToggled(bool checked)
{
    // Ticking proposes a time proposedDelaySeconds from now; unticking keeps the time but disables
    // the edit.
    if (checked)
        m_edTime->setDateTime(Clock::now().addSecs(SmsComposition::proposedDelaySeconds));
    m_edTime->setEnabled(checked);
}

void ComposeArea::send()
{
    // A press while a run is going does nothing; m_queue being set is the running flag.
    if (isQueuing())
        return;
    const bool monitor = m_place == SmsComposition::Place::Monitor;
    // Only the monitor asks first, with No as the default button.
    if (monitor && !dialogService().question(this, notice, QStringLiteral("确定发送吗？"), QMessageBox::No))
        return;
    const QStringList lines = recipientLines();
    const QString text = content();
    const QString refusal = SmsComposition::refusal(m_place, lines, text);
    if (!refusal.isEmpty()) {
        dialogService().information(this, notice, refusal);
        if (monitor)
            (lines.isEmpty() ? m_recipients : m_memo)->setFocus();
        return;
    }
    // A fresh queue for every run; it commits every queueCommitRows rows.
    m_queue = std::make_unique<SmsQueue>(m_db, queueCommitRows);
    m_queue->start(lines, text,
                   SmsComposition::queueOptions(m_place, m_mode, m_ckTime->isChecked(), m_edTime->dateTime(),
                                                m_ckVoice->isVisible() && m_ckVoice->isChecked()));
    // At least 1 because a 0 to 0 range makes QProgressBar show a busy indicator instead of a bar.
    m_progress->setRange(0, std::max(1, m_queue->total()));
    m_progress->setValue(0);
    m_progress->show();
    setInputEnabled(false);
    // The first batch runs on the next event-loop turn, after the disabled inputs and the shown
    // bar can be drawn.
    m_batchTimer.start();
}

void ComposeArea::queueNextBatch()
{
    const SmsQueue::Step step = m_queue->step(queueStepLines);
    // After up to queueStepLines lines the bar is moved to the queue's position, which its range
    // of total lines bounds.
    m_progress->setValue(m_queue->position());
    switch (step) {
    case SmsQueue::Step::More:
        m_batchTimer.start();
        return;
    case SmsQueue::Step::Question: {
        const SmsQueue::Question question = m_queue->question();
        // The run waits in this modal question; the timer is not armed, so no batch runs until the
        // user answers.
        const QMessageBox::StandardButton answer = dialogService().message(
                this, DialogService::Icon::Question, notice,
                SmsQueue::resendQuestion(question.name, question.line),
                QMessageBox::Yes | QMessageBox::No | QMessageBox::NoToAll | QMessageBox::YesToAll,
                QMessageBox::Yes);
        switch (answer) {
        case QMessageBox::YesToAll:
            m_queue->answer(SmsQueue::Resend::YesToAll);
            break;
        case QMessageBox::NoToAll:
            m_queue->answer(SmsQueue::Resend::NoToAll);
            break;
        case QMessageBox::No:
            m_queue->answer(SmsQueue::Resend::No);
            break;
        // Yes and any other result, such as closing the box, resend.
        default:
            m_queue->answer(SmsQueue::Resend::Yes);
            break;
        }
        m_batchTimer.start();
        return;
    }
    case SmsQueue::Step::Done:
        finishQueuing();
        return;
    }
}

void ComposeArea::finishQueuing()
{
    // The outcome is read before the queue is destroyed. Resetting m_queue before emitting means
    // handlers of queued() already see no run in progress.
    const SmsQueue::Outcome outcome = m_queue->outcome();
    m_queue.reset();
    m_progress->hide();
    setInputEnabled(true);
    if (!outcome.error.isEmpty())
        dialogService().error(this, QStringLiteral("系统提示："), outcome.error);
    // The monitor starts its next message from empty boxes; the window keeps its text, as
    // ComposeDialog closes on queued().
    if (m_place == SmsComposition::Place::Monitor) {
        m_recipients->clear();
        m_memo->clear();
        m_ckTime->setChecked(false);
    }
    Q_EMIT queued(SmsQueue::summaryText(outcome.queued, outcome.discarded));
}

void ComposeArea::setInputEnabled(bool enabled)
{
    for (QWidget* widget :
         std::initializer_list<QWidget*>{m_recipients, m_memo, m_ckTime, m_edTime, m_ckVoice, m_send,
                                         m_import, m_pick, m_clear, m_template, m_phrase})
        widget->setEnabled(enabled && (widget != m_edTime || m_ckTime->isChecked()));
}

void ComposeArea::importNumbers()
{
    const QString path = dialogService().openFileName(this, QStringLiteral("导入号码"), QString(),
                                                      QStringLiteral("文本文件 (*.txt)"));
    if (path.isEmpty())
        return;
    // A read error stops the import with nothing added; otherwise the readable numbers are
    // appended even when some lines failed.
    const SmsComposition::Import import = SmsComposition::importNumbers(path);
    if (!import.error.isEmpty()) {
        dialogService().error(this, notice, import.error);
        return;
    }
    appendRecipients(import.numbers);
    dialogService().information(this, notice, SmsComposition::importSummary(import));
    // The failed lines are offered only when there are some and the user agrees to see them.
    if (!import.failed.isEmpty()
        && dialogService().question(this, notice, SmsComposition::importFailedQuestion(import)))
        showFailedLines(this, import.failed);
}

void ComposeArea::exportNumbers()
{
    const QString path = dialogService().saveFileName(this, QStringLiteral("导出号码"), QString(),
                                                      QStringLiteral("文本文件 (*.txt)"));
    if (path.isEmpty())
        return;
    QString error;
    // On failure exportNumbers() fills error, which is shown as it is.
    if (SmsComposition::exportNumbers(path, recipientLines(), &error))
        dialogService().information(this, notice, QStringLiteral("成功导出号码！"));
    else
        dialogService().error(this, notice, error);
}

void ComposeArea::pickRecipients()
{
    // The monitor's picker always uses the plain mode; only the window passes its own mode.
    const int pickerMode =
            m_place == SmsComposition::Place::Window ? int(m_mode) : int(SmsComposition::Mode::Plain);
    // Modal, on the stack, and parented to the top-level window rather than to this panel.
    RecipientPickerDialog picker(m_db, pickerMode, window());
    if (picker.exec() == QDialog::Accepted)
        appendRecipients(picker.numbers());
}

void ComposeArea::clearRecipients()
{
    // The window clears without asking.
    if (m_place == SmsComposition::Place::Window) {
        m_recipients->clear();
        return;
    }
    if (dialogService().question(this, notice, QStringLiteral("确定要清空收信人列表吗？")))
        m_recipients->clear();
    m_lbtotalcount->setText(QStringLiteral("号码数:") + QString::number(recipientCount()));
}

void ComposeArea::insertTemplate()
{
    TemplatePickerDialog picker(m_db, window());
    if (picker.exec() != QDialog::Accepted)
        return;
    // Accepting with nothing chosen leaves the content as it was; a chosen template replaces the
    // whole content and its type is remembered through SmsComposition.
    if (const std::optional<SmsTemplates::Template> chosen = picker.chosen()) {
        SmsComposition::setLastTemplateType(chosen->paramType);
        setContent(chosen->value);
    }
}

void ComposeArea::insertPhrase()
{
    PhraseLibraryDialog library(m_db, window());
    // The chosen phrase also replaces the whole content rather than going in at the cursor.
    if (library.exec() == QDialog::Accepted)
        setContent(library.chosenMessage());
}
