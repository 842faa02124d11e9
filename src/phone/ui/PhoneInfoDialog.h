#pragma once

#include "phone/PhoneInfoRows.h"

#include <QDialog>

class QTreeWidget;

// "已连接的手机信息": what the connected phones say about themselves, one row per answer
// (device, parameter, value), read-only.
class PhoneInfoDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PhoneInfoDialog(QWidget* parent = nullptr);

    void setRows(const QList<PhoneInfoRows::Row>& rows);
    QTreeWidget* lvDevInfo() const { return m_list; }

private:
    QTreeWidget* m_list = nullptr;
};
