#pragma once

#include "phone/PhoneSettingsEditor.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

// "手机设置": the engine's settings in SmsServer.ini. A tree chooses the page: one phone
// page shared by both slots (its caption names the slot it shows) and the page of
// sending and log settings. Every change goes into the editor's working copy; OK saves.
class PhoneSettingsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PhoneSettingsDialog(SmsServerSettings& settings, QWidget* parent = nullptr);

    // Reads the file again and shows "手机1"; call before every showing.
    void loadSettings();
    PhoneSettingsEditor& editor() { return m_editor; }

    QTreeWidget* tvNavigation() const { return m_tree; }
    QGroupBox* gbPhone() const { return m_gbPhone; }
    QComboBox* cbConnection() const { return m_cbConnection; }
    QComboBox* cbPort() const { return m_cbPort; }
    QLabel* lbPort() const { return m_lbPort; }
    QTreeWidget* lvSpecialCost() const { return m_lvSpecial; }
    QPushButton* btnEdit() const { return m_btnEdit; }
    QPushButton* btnDelete() const { return m_btnDelete; }
    QStackedWidget* pages() const { return m_pages; }

    void save();

private:
    QWidget* buildPhonePage();
    QWidget* buildOtherPage();
    void tvNavigationChange(QTreeWidgetItem* item);
    void showSlot(int slot);
    void showGeneral();
    void cbConnectionChange();
    void lvSpecialCostSelectionChange();
    void browse(QLineEdit* field);
    int shownSlot() const;

    PhoneSettingsEditor m_editor;
    bool m_filling = false;

    QTreeWidget* m_tree = nullptr;
    QTreeWidgetItem* m_nodePhone1 = nullptr;
    QTreeWidgetItem* m_nodePhone2 = nullptr;
    QTreeWidgetItem* m_nodeOther = nullptr;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_phonePage = nullptr;
    QWidget* m_otherPage = nullptr;

    QGroupBox* m_gbPhone = nullptr;
    QCheckBox* m_cbReceive = nullptr;
    QCheckBox* m_cbSend = nullptr;
    QLabel* m_lbPort = nullptr;
    QComboBox* m_cbPort = nullptr;
    QComboBox* m_cbConnection = nullptr;
    QLineEdit* m_edPin = nullptr;
    QCheckBox* m_cbUseGammuLog = nullptr;
    QLineEdit* m_edGammuLog = nullptr;
    QComboBox* m_cbLogLevel = nullptr;
    QCheckBox* m_cbUseSendLog = nullptr;
    QLineEdit* m_edSendLog = nullptr;
    QCheckBox* m_cbUseReceiveLog = nullptr;
    QLineEdit* m_edReceiveLog = nullptr;

    QLineEdit* m_edSmsNumber = nullptr;
    QLineEdit* m_edRetries = nullptr;
    QLineEdit* m_edTimeout = nullptr;
    QCheckBox* m_cbCollect = nullptr;
    QTreeWidget* m_lvSpecial = nullptr;
    QPushButton* m_btnAdd = nullptr;
    QPushButton* m_btnEdit = nullptr;
    QPushButton* m_btnDelete = nullptr;
    QLineEdit* m_edOtherCost = nullptr;
    QLineEdit* m_edCurrency = nullptr;
    QCheckBox* m_cbUseGatewayLog = nullptr;
    QLineEdit* m_edGatewayLog = nullptr;
};
