#pragma once

#include "net/GatewaySettingsForm.h"

#include <QDialog>
#include <QSqlDatabase>

class PropertyGrid;
class QPushButton;

// "短信网关设置": account name, password, SMS suffix and service address of one gateway.
// OK saves (after the checks) and closes; a failed check keeps the window open.
class GatewaySettingsDialog : public QDialog
{
    Q_OBJECT

public:
    GatewaySettingsDialog(int gateway, const QSqlDatabase& db, QWidget* parent = nullptr);

    int gateway() const { return m_form.gateway(); }
    PropertyGrid* grid() const { return m_grid; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

    void accept() override;

private:
    void loadSettings();
    GatewaySettingsForm::Rows rows() const;

    GatewaySettingsForm m_form;
    QSqlDatabase m_db;
    PropertyGrid* m_grid;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    // The billing lengths are hidden rows: carried through unchanged.
    int m_phoneLength = 70;
    int m_telLength = 58;
};
