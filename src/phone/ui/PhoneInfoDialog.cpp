/*
 * Builds a read-only, three-column list of phone information with a single close button; setRows
 * replaces the whole list each time it is called.
 */
#include "phone/ui/PhoneInfoDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

PhoneInfoDialog::PhoneInfoDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmDevInfo"));
    setWindowTitle(QStringLiteral("已连接的手机信息"));
    m_list = new QTreeWidget;
    m_list->setColumnCount(3);
    m_list->setHeaderLabels({QStringLiteral("设备"), QStringLiteral("参数"), QStringLiteral("值")});
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto* buttons = new QDialogButtonBox;
    // The only button has the reject role, and nothing in this class accepts the dialog.
    buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    resize(480, 260);
}

void PhoneInfoDialog::setRows(const QList<PhoneInfoRows::Row>& rows)
{
    // Clearing first stops rows from an earlier showing from piling up. Each new item is parented
    // to the list, which owns it.
    m_list->clear();
    for (const PhoneInfoRows::Row& row : rows)
        new QTreeWidgetItem(m_list, {row.device, row.parameter, row.value});
}
