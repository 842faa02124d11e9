/*
 * Shows the general SMS templates in a read-only grid of name and text, with one whole row
 * selected at a time. The grid is filled once, when the dialog is built. chosen() maps the grid's
 * current row back to the loaded list, so after a button or a double-click accepts the dialog the
 * caller can still read the choice.
 */
#include "TemplatePickerDialog.h"

#include "util/ui/DialogService.h"
#include "util/ui/GridFooter.h"
#include "util/ui/GridStyle.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TemplatePickerDialog::TemplatePickerDialog(const QSqlDatabase& db, QWidget* parent)
    : QDialog(parent)
    , m_grid(new QTableWidget(0, 2, this))
{
    setObjectName(QStringLiteral("frmSelTemplate"));
    setWindowTitle(QStringLiteral("选择短信模板"));
    m_grid->setObjectName(QStringLiteral("cxGrid1"));
    GridStyle::apply(m_grid);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("模板名称"), QStringLiteral("短信内容")});
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setWordWrap(true);
    // Wrapped texts take the height the column's current width gives them.
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    // The templates are read once here; the grid is not refreshed while the dialog is open.
    SmsTemplates templates(db);
    const std::optional<QList<SmsTemplates::Template>> rows = templates.generalTemplates();
    // A failed read is reported, and the dialog still opens, with an empty grid.
    if (!rows)
        dialogService().error(this, QStringLiteral("提示"), templates.lastError());
    m_rows = rows.value_or(QList<SmsTemplates::Template>());
    // Grid rows follow m_rows index for index, which chosen() relies on to turn a row number into
    // a template.
    m_grid->setRowCount(int(m_rows.size()));
    for (int row = 0; row < m_rows.size(); ++row) {
        m_grid->setItem(row, 0, new QTableWidgetItem(m_rows.at(row).name));
        m_grid->setItem(row, 1, new QTableWidgetItem(m_rows.at(row).value));
    }
    // The name column fits its widest name; the text column takes the remaining width through the
    // stretched last section.
    m_grid->resizeColumnToContents(0);
    // Starting on the first row means that accepting without touching the grid returns the first
    // template.
    if (!m_rows.isEmpty())
        m_grid->setCurrentCell(0, 1);

    auto* hint = new QLabel(QStringLiteral("技巧：双击需要使用的模板"), this);
    auto* ok = new QPushButton(QStringLiteral("确定(&S)"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(hint);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    auto* gridWithFooter = new QVBoxLayout;
    gridWithFooter->setSpacing(0);
    gridWithFooter->addWidget(m_grid, 1);
    gridWithFooter->addWidget(new GridFooter(this));
    layout->addLayout(gridWithFooter, 1);
    layout->addLayout(buttons);
    resize(620, 320);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // A double-click has already made the clicked cell current, so chosen() returns that row.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
}

std::optional<SmsTemplates::Template> TemplatePickerDialog::chosen() const
{
    const int row = m_grid->currentRow();
    // currentRow is -1 when no cell is current, as with an empty list.
    if (row < 0 || row >= m_rows.size())
        return std::nullopt;
    return m_rows.at(row);
}
