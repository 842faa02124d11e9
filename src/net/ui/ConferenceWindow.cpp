/*
 * Window over a ConferenceSession: the host number box, the participant list and the buttons that
 * edit it. Start checks, asks for confirmation, then runs ConferenceSession::start on a background
 * thread and applies the result to the session. While the session reports running, a single-shot
 * timer drives poll(). poll() fetches states in the background, applies them, and re-arms the
 * timer at nextPollMs until the outcome says finished. m_starting and m_polling keep at most one
 * start request and one state query out at a time.
 */
#include "ConferenceWindow.h"

#include "TeleMessageBox.h"
#include "net/BackgroundCall.h"
#include "util/ui/DialogService.h"
#include "util/ui/GridStyle.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

ConferenceWindow::ConferenceWindow(const QSqlDatabase& db, QWidget* parent)
    : QWidget(parent)
    , m_db(db)
    , m_cbLocalNbr(new QComboBox(this))
    , m_lsToNbr(new QTableView(this))
    , m_query(new QPushButton(QStringLiteral("  查询"), this))
    , m_input(new QPushButton(QStringLiteral("输入"), this))
    , m_delete(new QPushButton(QStringLiteral("删除"), this))
    , m_clear(new QPushButton(QStringLiteral("清空"), this))
    , m_start(new QPushButton(QStringLiteral(" 开始会议"), this))
{
    setObjectName(QStringLiteral("TfrmTelMeeting"));
    setWindowTitle(ConferenceSession::idleCaption());
    m_cbLocalNbr->setObjectName(QStringLiteral("cbLocalNbr"));
    m_cbLocalNbr->setEditable(true);
    // Typed host numbers are not added to the list. The list is refilled from the session after
    // each start.
    m_cbLocalNbr->setInsertPolicy(QComboBox::NoInsert);
    m_cbLocalNbr->setMinimumWidth(220);
    m_query->setToolTip(QStringLiteral("查询并选择客户"));

    m_lsToNbr->setObjectName(QStringLiteral("lsToNbr"));
    GridStyle::apply(m_lsToNbr);
    // The table shows the session's participant model directly, so adding, removing and clearing
    // through the session update it.
    m_lsToNbr->setModel(&m_session.participants());
    m_lsToNbr->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lsToNbr->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lsToNbr->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lsToNbr->horizontalHeader()->setStretchLastSection(true);
    m_lsToNbr->setColumnWidth(0, 150);
    m_lsToNbr->setColumnWidth(1, 150);

    auto* host = new QHBoxLayout;
    host->addWidget(new QLabel(QStringLiteral("主持人号码"), this));
    host->addWidget(m_cbLocalNbr, 1);

    auto* group = new QGroupBox(QStringLiteral("参会人员"), this);
    auto* listButtons = new QVBoxLayout;
    for (QPushButton* b : {m_query, m_input, m_delete, m_clear})
        listButtons->addWidget(b);
    listButtons->addStretch();
    auto* groupLayout = new QHBoxLayout(group);
    groupLayout->addWidget(m_lsToNbr, 1);
    groupLayout->addLayout(listButtons);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_start);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(host);
    layout->addWidget(group, 1);
    layout->addLayout(buttons);

    m_timer.setObjectName(QStringLiteral("Timer1"));
    // Single-shot, so the next tick is armed only after a query ends. The first tick after a start
    // waits firstPollMs, later ones nextPollMs.
    m_timer.setSingleShot(true);
    m_timer.setInterval(ConferenceSession::firstPollMs);
    connect(&m_timer, &QTimer::timeout, this, &ConferenceWindow::poll);
    connect(m_input, &QPushButton::clicked, this, &ConferenceWindow::btnInputClick);
    connect(m_query, &QPushButton::clicked, this, &ConferenceWindow::btnQueryClick);
    connect(m_delete, &QPushButton::clicked, this, &ConferenceWindow::btnDeleteClick);
    connect(m_clear, &QPushButton::clicked, this, [this] { m_session.clear(); });
    connect(m_start, &QPushButton::clicked, this, &ConferenceWindow::btnStartClick);
    resize(560, 380);
}

void ConferenceWindow::showHostNumbers()
{
    const QString text = m_cbLocalNbr->currentText();
    // clear() empties the edit text as well, so the typed host number is saved before and put back
    // after.
    m_cbLocalNbr->clear();
    m_cbLocalNbr->addItems(m_session.hostNumbers());
    m_cbLocalNbr->setEditText(text);
}

void ConferenceWindow::btnInputClick()
{
    const std::optional<QString> number = dialogService().inputText(
            this, QStringLiteral("输入号码"), QStringLiteral("请输入号码,固话请加区号"), QString(), false);
    if (!number)
        return;
    // A notice comes back only when the session has something to tell about the typed number.
    if (const std::optional<TeleMessage> notice = m_session.addTyped(*number))
        showTeleMessage(this, *notice);
}

void ConferenceWindow::btnQueryClick()
{
    // With no picker set, the query button does nothing.
    if (!m_picker)
        return;
    if (const std::optional<PickedCustomers> picked = m_picker(this))
        addPickedNumbers(*picked);
}

void ConferenceWindow::addPickedNumbers(const PickedCustomers& picked)
{
    if (const std::optional<TeleMessage> warning = m_session.addPicked(picked.numbers, picked.names))
        showTeleMessage(this, *warning);
}

void ConferenceWindow::btnDeleteClick()
{
    if (!dialogService().question(this, QStringLiteral("提示"), ConferenceSession::removeQuestion()))
        return;
    // Even after a yes, nothing is removed when no row is current.
    const QModelIndex current = m_lsToNbr->currentIndex();
    if (current.isValid())
        m_session.removeAt(current.row());
}

void ConferenceWindow::btnStartClick()
{
    if (m_starting)
        return;
    const QString host = m_cbLocalNbr->currentText();
    // Order of checks: the local check on host and participants, then the user's confirmation,
    // then the interface check.
    ConferenceSession::Problem problem = m_session.check(host);
    if (problem != ConferenceSession::Problem::None) {
        showTeleMessage(this, ConferenceSession::messageFor(problem));
        return;
    }
    if (!dialogService().question(this, QStringLiteral("提示"), ConferenceSession::startQuestion()))
        return;
    problem = ConferenceSession::checkInterface();
    if (problem != ConferenceSession::Problem::None) {
        showTeleMessage(this, ConferenceSession::messageFor(problem));
        return;
    }

    m_starting = true;
    m_start->setEnabled(false);
    setCursor(Qt::BusyCursor);
    // The request and the host text are taken now, so edits made during the call do not change
    // what is applied.
    const ConferenceSession::Request request = m_session.request(host);
    auto result = std::make_shared<ConfResult>();
    BackgroundCall::run(
            this, [request, result] { *result = ConferenceSession::start(request); },
            [this, request, result, host](const std::optional<SoapError>& error) {
                m_starting = false;
                m_start->setEnabled(true);
                unsetCursor();
                if (error) {
                    dialogService().error(this, QStringLiteral("系统提示："), error->message());
                } else {
                    // The session is only changed on the GUI thread, after the worker has
                    // finished.
                    const TeleMessage message = m_session.apply(m_db, request, *result, host);
                    showHostNumbers();
                    // A tick left over from a previous conference is cancelled, and the first
                    // delay is restored. The error flag is reset so the new conference's first
                    // failure is reported.
                    m_timer.stop();
                    m_timer.setInterval(ConferenceSession::firstPollMs);
                    m_pollErrorShown = false;
                    if (m_session.running())
                        m_timer.start();
                    showTeleMessage(this, message);
                }
                Q_EMIT startFinished();
            });
}

void ConferenceWindow::poll()
{
    // The timer is single-shot and restarted only when a query ends, so queries never
    // overlap; a direct call while one is out is dropped.
    if (m_polling)
        return;
    const std::optional<ConferenceSession::PollRequest> request = m_session.pollRequest();
    if (!request) {
        // Without an interface the conference is still on: try again later.
        if (m_session.running())
            m_timer.start();
        return;
    }
    // When poll() is called directly while a tick is pending, that tick is cancelled so it cannot
    // start a second query after this one.
    m_timer.stop();
    m_polling = true;
    auto states = std::make_shared<ArrayOfConfStateResult>();
    BackgroundCall::run(
            this, [request = *request, states] { *states = ConferenceSession::poll(request); },
            [this, states, taskId = request->taskId](const std::optional<SoapError>& error) {
                m_polling = false;
                // A reply for a conference that is no longer the window's is dropped.
                if (taskId != m_session.taskId()) {
                    Q_EMIT pollFinished();
                    return;
                }
                if (error) {
                    if (!m_pollErrorShown) {
                        m_pollErrorShown = true;
                        dialogService().error(this, QStringLiteral("系统提示："), error->message());
                    }
                    // After a failure the conference is still followed: the timer re-arms with its
                    // current interval.
                    m_timer.start();
                    Q_EMIT pollFinished();
                    return;
                }
                m_pollErrorShown = false;
                const ConferenceSession::PollOutcome outcome = m_session.applyPoll(*states);
                if (outcome.caption)
                    setWindowTitle(*outcome.caption);
                // When finished, the timer is left stopped, with firstPollMs ready for the next
                // start.
                if (outcome.finished) {
                    m_timer.setInterval(ConferenceSession::firstPollMs);
                } else {
                    m_timer.setInterval(ConferenceSession::nextPollMs);
                    m_timer.start();
                }
                Q_EMIT pollFinished();
            });
}
