/*
 * Edits the SMS templates and two reminder switches in one tabbed dialog. The type list holds each
 * template type's name with its paramType as item data. Choosing a type loads that type's stored
 * text through SmsTemplates, and the save button writes the box back under the same paramType. The
 * reminder checkboxes start from ReminderSwitches and are written back through apply() in done(),
 * which QDialog calls on accept and reject alike.
 */
#include "SmsSettingsDialog.h"

#include "messaging/ReminderSwitches.h"
#include "util/ui/DialogService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The caption of every message box in this dialog.
const QString notice = QStringLiteral("提示");

} // namespace

SmsSettingsDialog::SmsSettingsDialog(const QSqlDatabase& db, ReminderSwitches& switches, QWidget* parent)
    : QDialog(parent)
    , m_db(db)
    , m_templates(db)
    , m_switches(switches)
    , m_cbParamType2(new QComboBox(this))
    , m_memo(new QPlainTextEdit(this))
    , m_save(new QPushButton(QStringLiteral("  保存"), this))
    , m_edCustBirthSms(new QCheckBox(QStringLiteral("生日祝福短信提醒"), this))
    , m_edHolidaySms(new QCheckBox(QStringLiteral("节日祝福短信提醒"), this))
{
    setObjectName(QStringLiteral("frmSmsTemplate"));
    setWindowTitle(QStringLiteral("短信设置"));
    m_cbParamType2->setObjectName(QStringLiteral("cbParamType2"));
    m_memo->setObjectName(QStringLiteral("Memo"));
    m_save->setObjectName(QStringLiteral("btnSave"));
    m_save->setToolTip(QStringLiteral("保存修改"));
    m_edCustBirthSms->setObjectName(QStringLiteral("edCustBirthSms"));
    m_edHolidaySms->setObjectName(QStringLiteral("edHolidaySms"));
    // loadTemplate and saveTemplate read paramType back with currentData().toInt().
    for (const SmsTemplates::Type& type : SmsTemplates::types())
        m_cbParamType2->addItem(type.name, type.paramType);

    auto* templatesPage = new QWidget;
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(new QLabel(QStringLiteral("类型：")));
    typeRow->addWidget(m_cbParamType2, 1);
    auto* saveRow = new QHBoxLayout;
    saveRow->addStretch();
    saveRow->addWidget(m_save);
    auto* templatesLayout = new QVBoxLayout(templatesPage);
    templatesLayout->addLayout(typeRow);
    templatesLayout->addWidget(m_memo, 1);
    templatesLayout->addLayout(saveRow);

    auto* otherPage = new QWidget;
    auto* otherLayout = new QVBoxLayout(otherPage);
    otherLayout->addWidget(m_edCustBirthSms);
    otherLayout->addWidget(m_edHolidaySms);
    otherLayout->addStretch();

    auto* pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("bsSkinPageControl1"));
    pages->addTab(templatesPage, QStringLiteral("短信模板"));
    pages->addTab(otherPage, QStringLiteral("其他设置"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    resize(460, 300);

    m_edCustBirthSms->setChecked(m_switches.birthday());
    m_edHolidaySms->setChecked(m_switches.holiday());
    connect(m_cbParamType2, &QComboBox::currentIndexChanged, this, &SmsSettingsDialog::loadTemplate);
    connect(m_memo, &QPlainTextEdit::textChanged, this, &SmsSettingsDialog::limitText);
    connect(m_save, &QPushButton::clicked, this, &SmsSettingsDialog::saveTemplate);
    // Adding the first item already made index 0 current, and that happened before the connect
    // above, so no signal fires here and loadTemplate is called directly.
    m_cbParamType2->setCurrentIndex(0);
    loadTemplate();
}

// m_rowFound records whether the type has a stored row. A missing row with no error leaves the box
// empty without a message, but saveTemplate then refuses.
void SmsSettingsDialog::loadTemplate()
{
    const std::optional<QString> text = m_templates.text(m_cbParamType2->currentData().toInt());
    m_rowFound = text.has_value();
    // The limit is for typing: a longer stored text is shown whole.
    m_loading = true;
    m_memo->setPlainText(text.value_or(QString()));
    m_loading = false;
    if (!m_rowFound && !m_templates.lastError().isEmpty())
        dialogService().error(this, notice, m_templates.lastError());
}

// The text box takes no more characters than a template holds: what the user types or
// pastes past the limit is cut off again at once.
void SmsSettingsDialog::limitText()
{
    const QString text = m_memo->toPlainText();
    if (m_loading || text.size() <= SmsTemplates::maxLength)
        return;
    // Characters past the limit are cut from the end, wherever they were typed. Replacing the text
    // moves the cursor, so its earlier position, capped at the limit, is restored: with a limit of
    // 10 and the cursor at 12 after a paste, the text keeps 10 characters and the cursor ends at
    // 10.
    QTextCursor cursor = m_memo->textCursor();
    const int position = std::min(cursor.position(), SmsTemplates::maxLength);
    m_memo->setPlainText(text.left(SmsTemplates::maxLength));
    cursor = m_memo->textCursor();
    cursor.setPosition(position);
    m_memo->setTextCursor(cursor);
}

void SmsSettingsDialog::saveTemplate()
{
    // m_rowFound refers to the type last loaded, which is always the current type.
    if (!m_rowFound) {
        dialogService().warning(this, notice, QStringLiteral("保存失败，请重新保存"));
        return;
    }
    if (!m_templates.save(m_cbParamType2->currentData().toInt(), m_memo->toPlainText()))
        dialogService().warning(this, notice, m_templates.lastError());
}

// The switches are applied on every close; a failure is shown, but the dialog still closes.
void SmsSettingsDialog::done(int result)
{
    QString error;
    if (!m_switches.apply(m_db, m_edCustBirthSms->isChecked(), m_edHolidaySms->isChecked(), &error))
        dialogService().error(this, notice, error);
    QDialog::done(result);
}
