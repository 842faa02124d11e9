#pragma once

#include "messaging/SmsTemplates.h"

#include <QDialog>
#include <QSqlDatabase>
#include <optional>

class QTableWidget;

// Picks one of the four general SMS templates ("选择短信模板"); a double-click on a row
// or "确定(&S)" takes the current one.
class TemplatePickerDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TemplatePickerDialog(const QSqlDatabase& db, QWidget* parent = nullptr);

    // The current row's template; nothing when the list is empty.
    std::optional<SmsTemplates::Template> chosen() const;
    QTableWidget* grid() const { return m_grid; }

private:
    QList<SmsTemplates::Template> m_rows;
    QTableWidget* m_grid;
};
