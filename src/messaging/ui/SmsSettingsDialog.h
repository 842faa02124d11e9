#pragma once

#include "messaging/SmsTemplates.h"

#include <QDialog>
#include <QSqlDatabase>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class ReminderSwitches;

// The SMS settings ("短信设置"): the six message templates, each saved by "  保存", and
// the two greeting reminder switches, written when the window closes (however it is
// closed) and only when they changed.
class SmsSettingsDialog : public QDialog
{
    Q_OBJECT

public:
    SmsSettingsDialog(const QSqlDatabase& db, ReminderSwitches& switches, QWidget* parent = nullptr);

    QComboBox* typeList() const { return m_cbParamType2; }
    QPlainTextEdit* textBox() const { return m_memo; }
    QPushButton* saveButton() const { return m_save; }
    QCheckBox* birthdaySwitch() const { return m_edCustBirthSms; }
    QCheckBox* holidaySwitch() const { return m_edHolidaySms; }

    void done(int result) override;

private:
    void loadTemplate();
    void saveTemplate();
    void limitText();

    QSqlDatabase m_db;
    SmsTemplates m_templates;
    ReminderSwitches& m_switches;
    QComboBox* m_cbParamType2;
    QPlainTextEdit* m_memo;
    QPushButton* m_save;
    QCheckBox* m_edCustBirthSms;
    QCheckBox* m_edHolidaySms;
    // Whether the chosen type's row was found.
    bool m_rowFound = false;
    bool m_loading = false;
};
