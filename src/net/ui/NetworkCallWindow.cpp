/*
 * Builds the network call window and drives call-back requests through NetworkCall. Two paths
 * start a call. The dial button checks with NetworkCall::check and records the numbers in the
 * histories on success. dial(), used from the customer windows, checks with checkDial and leaves
 * the histories alone. Both go through startCall, which runs the request in the background and
 * counts calls in flight. The two editable lists show the number histories, and the destructor
 * saves them.
 */
#include "NetworkCallWindow.h"

#include "TeleMessageBox.h"
#include "net/BackgroundCall.h"
#include "util/ui/DialogService.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {

// Editable with NoInsert, so pressing Enter does not add the typed number as an entry; only the
// history decides the list entries.
QComboBox* numberList(QWidget* parent, const QString& name)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    list->setEditable(true);
    list->setInsertPolicy(QComboBox::NoInsert);
    list->setMinimumWidth(260);
    return list;
}

} // namespace

NetworkCallWindow::NetworkCallWindow(const QSqlDatabase& db, QWidget* parent)
    : QWidget(parent)
    , m_db(db)
    , m_cbLocalNbr(numberList(this, QStringLiteral("cbLocalNbr")))
    , m_cbToNbr(numberList(this, QStringLiteral("cbToNbr")))
    , m_query(new QPushButton(QStringLiteral("  查询"), this))
    , m_dial(new QPushButton(QStringLiteral(" 拨号"), this))
{
    setObjectName(QStringLiteral("TfrmDialIP"));
    setWindowTitle(QStringLiteral("网络电话"));
    m_query->setToolTip(QStringLiteral("查询并选择客户"));

    auto* numbers = new QGridLayout;
    numbers->addWidget(new QLabel(QStringLiteral("本机号码"), this), 0, 0);
    numbers->addWidget(m_cbLocalNbr, 0, 1);
    numbers->addWidget(new QLabel(QStringLiteral("对方号码"), this), 1, 0);
    numbers->addWidget(m_cbToNbr, 1, 1);
    numbers->addWidget(m_query, 1, 2);
    numbers->setColumnStretch(1, 1);

    auto* notes = new QGroupBox(this);
    auto* notesLayout = new QVBoxLayout(notes);
    for (const QString& text :
         {QStringLiteral("1. 系统先呼叫本机号码，接通后呼叫对方号码"),
          QStringLiteral("2. 对方显示的是本机号码"), QStringLiteral("3. 具有普通电话的通话质量和稳定性")})
        notesLayout->addWidget(new QLabel(text, notes));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_dial);

    // A few fields: they keep their size in a maximised window.
    auto* form = new QVBoxLayout;
    form->addLayout(numbers);
    form->addWidget(notes);
    form->addLayout(buttons);
    auto* columns = new QHBoxLayout;
    columns->addLayout(form);
    columns->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addStretch();

    connect(m_dial, &QPushButton::clicked, this, &NetworkCallWindow::btnDialClick);
    connect(m_query, &QPushButton::clicked, this, &NetworkCallWindow::btnQueryClick);
    // The lists are filled from the stored histories before the first local entry is selected.
    // With an empty local history the field stays blank.
    showHistories();
    if (m_cbLocalNbr->count() > 0)
        m_cbLocalNbr->setCurrentIndex(0);
    resize(420, 260);
}

NetworkCallWindow::~NetworkCallWindow()
{
    // Nothing is left to tell the user at the end of the program.
    QString ignored;
    m_call.saveHistories(&ignored);
}

QString NetworkCallWindow::localNumber() const
{
    return m_cbLocalNbr->currentText();
}

void NetworkCallWindow::showHistories()
{
    // Clearing the list also clears its edit text, so the typed text is saved and put back. A
    // half-typed number survives the refill.
    const auto fill = [](QComboBox* list, const QStringList& entries) {
        const QString text = list->currentText();
        list->clear();
        list->addItems(entries);
        list->setEditText(text);
    };
    fill(m_cbLocalNbr, m_call.localNumbers().entries());
    fill(m_cbToNbr, m_call.otherNumbers().entries());
}

void NetworkCallWindow::btnDialClick()
{
    const QString local = m_cbLocalNbr->currentText();
    const QString other = m_cbToNbr->currentText();
    const NetworkCall::Problem problem = NetworkCall::check(local, other);
    if (problem != NetworkCall::Problem::None) {
        showTeleMessage(this, NetworkCall::messageFor(problem));
        return;
    }
    startCall(local, other, true);
}

void NetworkCallWindow::dial(const QString& local, const QString& other)
{
    const NetworkCall::Problem problem = NetworkCall::checkDial(local, other);
    if (problem != NetworkCall::Problem::None) {
        showTeleMessage(this, NetworkCall::messageFor(problem));
        return;
    }
    startCall(local, other, false);
}

void NetworkCallWindow::startCall(const QString& local, const QString& other, bool fromWindow)
{
    // A counter rather than a flag, because dial() can start a call while another is running. Only
    // the last return re-enables the button and restores the cursor. With two calls in flight, the
    // first return leaves the count at 1 and the button off, and the second brings it to 0.
    ++m_callsInFlight;
    m_dial->setEnabled(false);
    setCursor(Qt::BusyCursor);
    const NetworkCall::Request request = NetworkCall::request(local, other);
    // The result is shared so the background lambda fills it and the completion reads it
    // afterwards. The request is built once and captured by value on both sides.
    auto result = std::make_shared<CallResult>();
    BackgroundCall::run(
            this, [request, result] { *result = NetworkCall::call(request); },
            [this, request, result, local, other, fromWindow](const std::optional<SoapError>& error) {
                if (--m_callsInFlight == 0) {
                    m_dial->setEnabled(true);
                    unsetCursor();
                }
                if (error) {
                    dialogService().error(this, QStringLiteral("系统提示："), error->message());
                } else {
                    // apply receives the database and the original request and produces the
                    // message. The histories are updated only for button calls, and only when the
                    // transport succeeded.
                    const TeleMessage message = m_call.apply(m_db, request, *result);
                    if (fromWindow) {
                        m_call.remember(local, other);
                        showHistories();
                    }
                    showTeleMessage(this, message);
                }
                // Emitted for every outcome, including transport errors.
                Q_EMIT callFinished();
            });
}

void NetworkCallWindow::btnQueryClick()
{
    if (!m_picker)
        return;
    if (const std::optional<PickedCustomers> picked = m_picker(this))
        addPickedNumbers(*picked);
}

void NetworkCallWindow::addPickedNumbers(const PickedCustomers& picked)
{
    // A warning from addPicked clears the other-party field and leaves the lists as they are.
    // Otherwise the lists are refilled and the first other-party entry is selected.
    if (const std::optional<TeleMessage> warning = m_call.addPicked(picked.numbers)) {
        m_cbToNbr->setEditText(QString());
        showTeleMessage(this, *warning);
        return;
    }
    showHistories();
    m_cbToNbr->setCurrentIndex(0);
}
