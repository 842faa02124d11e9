/*
 * Hosts a ComposeArea in the window placement, adds the exit button to its button row and finishes
 * setting up on the first show: the send time, the template button, the opening greeting and the
 * voice box. When the area reports queued, the summary is shown and the dialog is accepted.
 */
#include "ComposeDialog.h"

#include "ComposeArea.h"
#include "messaging/TodayHoliday.h"
#include "util/Clock.h"
#include "util/ui/DialogService.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

ComposeDialog::ComposeDialog(const QSqlDatabase& db, SmsComposition::Mode mode, SendingMethod method,
                             QWidget* parent)
    : QDialog(parent)
    , m_db(db)
    , m_mode(mode)
    , m_method(method)
    , m_area(new ComposeArea(db, SmsComposition::Place::Window, this))
    , m_exit(new QPushButton(QStringLiteral("退出(&X)"), this))
{
    setObjectName(QStringLiteral("TFrmSendSMS"));
    setWindowTitle(SmsComposition::windowCaption(mode));
    m_area->setMode(mode);
    m_exit->setObjectName(QStringLiteral("Button2"));
    m_area->buttonRow()->addWidget(m_exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_area);
    resize(760, 460);

    connect(m_exit, &QPushButton::clicked, this, &ComposeDialog::reject);
    connect(m_area, &ComposeArea::queued, this, [this](const QString& summary) {
        dialogService().information(this, QStringLiteral("提示"), summary);
        accept();
    });
}

void ComposeDialog::reject()
{
    // Rows already written stay; the run is not left half-way behind a closed window.
    if (!m_area->isQueuing())
        QDialog::reject();
}

void ComposeDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs once, on the first show, after the opener has set recipients and text through area().
    if (!m_opened) {
        m_opened = true;
        opened();
    }
}

void ComposeDialog::opened()
{
    m_area->resetSendTime();
    // Templates can be picked in the plain mode only; the greeting modes keep their own text.
    m_area->templateButton()->setVisible(m_mode == SmsComposition::Mode::Plain);
    const QString holiday =
            m_mode == SmsComposition::Mode::Holiday ? TodayHoliday::name(m_db, Clock::today()) : QString();
    QString error;
    // A nullopt with no error leaves the content as the opener set it.
    if (const std::optional<QString> text = SmsComposition::openingText(m_db, m_mode, holiday, &error))
        m_area->setContent(*text);
    else if (!error.isEmpty())
        dialogService().error(this, QStringLiteral("系统提示："), error);
    // With no holiday for today the greeting opens with the placeholder name, so the user is
    // warned.
    if (m_mode == SmsComposition::Mode::Holiday && holiday == TodayHoliday::unknown())
        dialogService().information(this, QStringLiteral("提示"),
                                    QStringLiteral("今天没有特别的节日, 请确认！"));
    m_area->setVoiceAvailable(m_method == SendingMethod::TelecomGateway);
    m_area->timedBox()->show();
    m_area->timeEdit()->show();
}
