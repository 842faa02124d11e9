/*
 * Builds the phone settings dialog: a navigation tree that switches a stacked widget between one
 * phone page, reused for both modem slots, and a page of general sending and log settings. Widget
 * signals write straight into the PhoneSettingsEditor working copy. The phone page writes to the
 * slot named by the last character of its group-box title, and m_filling mutes those writes while
 * showSlot fills the widgets. loadSettings reloads the editor and refills everything. OK calls
 * save, which lets the editor ask questions or warn through dialogService and accepts only on
 * success.
 */
#include "phone/ui/PhoneSettingsDialog.h"

#include "phone/SerialPorts.h"
#include "util/ui/DialogService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Packs a path field and its button into one row, with the field taking the spare width. The
// returned widget is handed to a layout, which takes ownership of it.
QWidget* fileRow(QLineEdit* field, QPushButton* button)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field, 1);
    layout->addWidget(button);
    return row;
}

void selectData(QComboBox* box, const QString& value)
{
    // Items carry the stored value as their data, so the lookup goes by data, not by shown text.
    const int i = box->findData(value);
    if (i >= 0) {
        box->setCurrentIndex(i);
        return;
    }
    // A value the list does not offer (the dummy phone's "none") is kept as it is.
    box->addItem(value, value);
    // The added item is last, so selecting count minus one shows the stored value even though the
    // offered list lacks it.
    box->setCurrentIndex(box->count() - 1);
}

} // namespace

PhoneSettingsDialog::PhoneSettingsDialog(SmsServerSettings& settings, QWidget* parent)
    : QDialog(parent)
    , m_editor(settings)
{
    setObjectName(QStringLiteral("FrmSmsCfg"));
    setWindowTitle(QStringLiteral("手机设置"));

    m_tree = new QTreeWidget;
    m_tree->setHeaderHidden(true);
    m_tree->setMaximumWidth(150);
    auto* devices = new QTreeWidgetItem(m_tree, {QStringLiteral("设备")});
    m_nodePhone1 = new QTreeWidgetItem(devices, {QStringLiteral("手机1")});
    m_nodePhone2 = new QTreeWidgetItem(devices, {QStringLiteral("手机2")});
    m_nodeOther = new QTreeWidgetItem(m_tree, {QStringLiteral("其他设置")});
    // Expanding the tree shows both phone nodes without a click.
    m_tree->expandAll();

    m_pages = new QStackedWidget;
    m_phonePage = buildPhonePage();
    m_otherPage = buildOtherPage();
    // Page order in the stack does not matter, because tvNavigationChange switches by widget, not
    // by index.
    m_pages->addWidget(m_phonePage);
    m_pages->addWidget(m_otherPage);

    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    // OK goes through save rather than straight to accept, so a failed save keeps the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &PhoneSettingsDialog::save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* body = new QHBoxLayout;
    body->addWidget(m_tree);
    body->addWidget(m_pages, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addWidget(buttons);

    // Any change of the current node fills and shows its page, including the change that
    // loadSettings makes.
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { tvNavigationChange(item); });
}

QWidget* PhoneSettingsDialog::buildPhonePage()
{
    m_gbPhone = new QGroupBox;
    m_cbReceive = new QCheckBox(QStringLiteral("允许接收短信  (请注意，选中后会清空手机内的短信)"));
    m_cbSend = new QCheckBox(QStringLiteral("允许发送短信"));
    m_lbPort = new QLabel(QStringLiteral("串口："));
    m_cbPort = new QComboBox;
    m_cbPort->setEditable(true); // a Bluetooth address is typed
    m_cbConnection = new QComboBox;
    // Each choice's first member is shown and its second is stored as item data, which selectData
    // and currentData rely on.
    for (const PhoneSettingsEditor::Choice& c : PhoneSettingsEditor::connections())
        m_cbConnection->addItem(c.first, c.second);
    m_edPin = new QLineEdit;
    m_cbUseGammuLog = new QCheckBox(QStringLiteral("连接设备日志"));
    m_edGammuLog = new QLineEdit;
    auto* btnGammuLog = new QPushButton(QStringLiteral("查找"));
    m_cbLogLevel = new QComboBox;
    for (const PhoneSettingsEditor::Choice& c : PhoneSettingsEditor::logLevels())
        m_cbLogLevel->addItem(c.first, c.second);
    m_cbUseSendLog = new QCheckBox(QStringLiteral("保存发送短信记录"));
    m_edSendLog = new QLineEdit;
    auto* btnSendLog = new QPushButton(QStringLiteral("浏览"));
    m_cbUseReceiveLog = new QCheckBox(QStringLiteral("保存接收短信记录"));
    m_edReceiveLog = new QLineEdit;
    auto* btnReceiveLog = new QPushButton(QStringLiteral("浏览"));
    m_cbReceive->setObjectName(QStringLiteral("cbReceive"));
    m_cbSend->setObjectName(QStringLiteral("cbSend"));
    m_edPin->setObjectName(QStringLiteral("edPin"));
    m_edGammuLog->setObjectName(QStringLiteral("edGammuLog"));
    btnGammuLog->setObjectName(QStringLiteral("btnGammuLog"));

    auto* form = new QFormLayout(m_gbPhone);
    form->addRow(m_cbReceive);
    form->addRow(m_cbSend);
    form->addRow(m_lbPort, m_cbPort);
    form->addRow(QStringLiteral("连接类型："), m_cbConnection);
    form->addRow(QStringLiteral("手机PIN码："), m_edPin);
    form->addRow(m_cbUseGammuLog);
    form->addRow(QStringLiteral("文件："), fileRow(m_edGammuLog, btnGammuLog));
    form->addRow(QStringLiteral("日志内容："), m_cbLogLevel);
    form->addRow(m_cbUseSendLog, fileRow(m_edSendLog, btnSendLog));
    form->addRow(m_cbUseReceiveLog, fileRow(m_edReceiveLog, btnReceiveLog));

    // edit wraps a change to a modem so that it runs only when the widgets are not being filled
    // and a phone slot is shown. The inner lambda ignores the signal's arguments and reads the
    // widget again instead.
    const auto edit = [this](auto change) {
        return [this, change](auto&&...) {
            // Before the first showSlot the title is empty, so shownSlot gives 0 and any edit made
            // then is dropped.
            if (!m_filling && shownSlot() > 0)
                change(m_editor.modem(shownSlot()));
        };
    };
    connect(m_cbReceive, &QCheckBox::toggled, this,
            edit([this](SmsServerSettings::Modem& m) { m.receive = m_cbReceive->isChecked(); }));
    connect(m_cbSend, &QCheckBox::toggled, this,
            edit([this](SmsServerSettings::Modem& m) { m.send = m_cbSend->isChecked(); }));
    connect(m_cbPort, &QComboBox::currentTextChanged, this, edit([this](SmsServerSettings::Modem& m) {
                // Text that matches an item's shown text stores that item's data. Any other text,
                // such as a typed Bluetooth address, is stored as typed.
                const int i = m_cbPort->findText(m_cbPort->currentText());
                m.port = i >= 0 ? m_cbPort->itemData(i).toString() : m_cbPort->currentText();
            }));
    // The connection box is not wrapped by edit, because cbConnectionChange also updates the port
    // label and does its own guarding.
    connect(m_cbConnection, &QComboBox::currentIndexChanged, this, [this] { cbConnectionChange(); });
    // textEdited fires only on user typing, so the setText calls in showSlot never reach this
    // handler.
    connect(m_edPin, &QLineEdit::textEdited, this,
            edit([this](SmsServerSettings::Modem& m) { m.pin = m_edPin->text(); }));
    connect(m_cbUseGammuLog, &QCheckBox::toggled, this,
            edit([this](SmsServerSettings::Modem& m) { m.useGammuLog = m_cbUseGammuLog->isChecked(); }));
    // The path fields use textChanged so that a file picked through browse, which calls setText,
    // is stored as well.
    connect(m_edGammuLog, &QLineEdit::textChanged, this,
            edit([this](SmsServerSettings::Modem& m) { m.gammuLog = m_edGammuLog->text(); }));
    connect(m_cbLogLevel, &QComboBox::currentIndexChanged, this, edit([this](SmsServerSettings::Modem& m) {
                m.gammuLogLevel = m_cbLogLevel->currentData().toString();
            }));
    connect(m_cbUseSendLog, &QCheckBox::toggled, this,
            edit([this](SmsServerSettings::Modem& m) { m.useSendLog = m_cbUseSendLog->isChecked(); }));
    connect(m_edSendLog, &QLineEdit::textChanged, this,
            edit([this](SmsServerSettings::Modem& m) { m.sendLog = m_edSendLog->text(); }));
    connect(m_cbUseReceiveLog, &QCheckBox::toggled, this,
            edit([this](SmsServerSettings::Modem& m) { m.useReceiveLog = m_cbUseReceiveLog->isChecked(); }));
    connect(m_edReceiveLog, &QLineEdit::textChanged, this,
            edit([this](SmsServerSettings::Modem& m) { m.receiveLog = m_edReceiveLog->text(); }));
    connect(btnGammuLog, &QPushButton::clicked, this, [this] { browse(m_edGammuLog); });
    connect(btnSendLog, &QPushButton::clicked, this, [this] { browse(m_edSendLog); });
    connect(btnReceiveLog, &QPushButton::clicked, this, [this] { browse(m_edReceiveLog); });
    return m_gbPhone;
}

QWidget* PhoneSettingsDialog::buildOtherPage()
{
    auto* page = new QWidget;
    m_edSmsNumber = new QLineEdit;
    m_edRetries = new QLineEdit;
    m_edTimeout = new QLineEdit;
    m_cbCollect = new QCheckBox(QStringLiteral("发送短信设备无效时暂存短信以便以后发送"));
    m_lvSpecial = new QTreeWidget;
    m_lvSpecial->setColumnCount(2);
    m_lvSpecial->setHeaderLabels({QStringLiteral("号码"), QStringLiteral("费用")});
    m_lvSpecial->setRootIsDecorated(false);
    // Extended selection lets one press of the delete button remove several special costs.
    m_lvSpecial->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_btnAdd = new QPushButton(QStringLiteral("增加"));
    m_btnEdit = new QPushButton(QStringLiteral("编辑"));
    m_btnDelete = new QPushButton(QStringLiteral("删除"));
    m_edOtherCost = new QLineEdit;
    m_edCurrency = new QLineEdit;
    m_cbUseGatewayLog = new QCheckBox(QStringLiteral("手机连接日志信息"));
    m_edGatewayLog = new QLineEdit;
    auto* btnGatewayLog = new QPushButton(QStringLiteral("浏览"));

    auto* specialButtons = new QVBoxLayout;
    specialButtons->addWidget(m_btnAdd);
    specialButtons->addWidget(m_btnEdit);
    specialButtons->addWidget(m_btnDelete);
    specialButtons->addStretch();
    auto* special = new QHBoxLayout;
    special->addWidget(m_lvSpecial, 1);
    special->addLayout(specialButtons);

    auto* sending = new QGroupBox(QStringLiteral("发送设置"));
    auto* form = new QFormLayout(sending);
    form->addRow(QStringLiteral("允许在一个队列中存储的短信条数"), m_edSmsNumber);
    form->addRow(QStringLiteral("发送短信允许重试次数"), m_edRetries);
    form->addRow(QStringLiteral("发送短信等待秒数"), m_edTimeout);
    form->addRow(m_cbCollect);
    form->addRow(new QLabel(QStringLiteral("特殊号码短信发送费用：")));
    form->addRow(special);
    form->addRow(QStringLiteral("普通短信发送费用："), m_edOtherCost);
    form->addRow(QStringLiteral("金额单位："), m_edCurrency);
    auto* log = new QGroupBox(QStringLiteral("日志"));
    auto* logForm = new QFormLayout(log);
    logForm->addRow(m_cbUseGatewayLog);
    logForm->addRow(fileRow(m_edGatewayLog, btnGatewayLog));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sending);
    layout->addWidget(log);

    // The lambdas below hold the reference returned here, so each edit writes into that block of
    // the editor.
    PhoneSettingsEditor::General& g = m_editor.general();
    // textEdited fires only on typing, so showGeneral refilling these fields writes nothing back.
    connect(m_edSmsNumber, &QLineEdit::textEdited, this, [&g](const QString& t) { g.smsNumber = t; });
    connect(m_edRetries, &QLineEdit::textEdited, this, [&g](const QString& t) { g.smsSendingRetries = t; });
    connect(m_edTimeout, &QLineEdit::textEdited, this, [&g](const QString& t) { g.smsSendingTimeout = t; });
    connect(m_cbCollect, &QCheckBox::toggled, this, [&g](bool on) { g.collectSms = on; });
    connect(m_edOtherCost, &QLineEdit::textEdited, this, [&g](const QString& t) { g.otherSmsCost = t; });
    connect(m_edCurrency, &QLineEdit::textEdited, this, [&g](const QString& t) { g.smsCurrency = t; });
    connect(m_cbUseGatewayLog, &QCheckBox::toggled, this, [&g](bool on) { g.useGatewayLog = on; });
    // textChanged here also catches a path set by browse.
    connect(m_edGatewayLog, &QLineEdit::textChanged, this, [&g](const QString& t) { g.gatewayLog = t; });
    connect(btnGatewayLog, &QPushButton::clicked, this, [this] { browse(m_edGatewayLog); });
    connect(m_lvSpecial, &QTreeWidget::itemSelectionChanged, this,
            &PhoneSettingsDialog::lvSpecialCostSelectionChange);
    connect(m_btnDelete, &QPushButton::clicked, this, [this] {
        QList<int> rows;
        // The selection is turned into top-level row indexes, in selection order, and the editor
        // receives them as they are.
        for (QTreeWidgetItem* item : m_lvSpecial->selectedItems())
            rows.append(m_lvSpecial->indexOfTopLevelItem(item));
        m_editor.removeSpecialCosts(rows);
        // The list is rebuilt from the editor so that rows and indexes match again, which also
        // resets the button states.
        showGeneral();
    });
    return page;
}

void PhoneSettingsDialog::loadSettings()
{
    // Reloading replaces the working copy, so edits from a cancelled showing are lost.
    m_editor.load();
    showGeneral();
    // Clearing the current item first makes the next call a real change, so currentItemChanged
    // fires and "手机1" is refilled even when it was already current.
    m_tree->setCurrentItem(nullptr);
    m_tree->setCurrentItem(m_nodePhone1);
}

void PhoneSettingsDialog::tvNavigationChange(QTreeWidgetItem* item)
{
    if (item == m_nodePhone1 || item == m_nodePhone2) {
        // Both phone nodes share one page; showSlot refills it with the chosen slot before it is
        // shown.
        showSlot(item == m_nodePhone1 ? 1 : 2);
        m_pages->setCurrentWidget(m_phonePage);
    } else if (item == m_nodeOther) {
        m_pages->setCurrentWidget(m_otherPage);
    }
}

int PhoneSettingsDialog::shownSlot() const
{
    // The slot is read back from the title's last character. "手机2" gives 2, and an empty title
    // gives 0, which the edit guards treat as no slot.
    return m_gbPhone->title().right(1).toInt();
}

void PhoneSettingsDialog::showSlot(int slot)
{
    // m_filling holds off the edit handlers while the widgets are set, so filling slot 2 cannot
    // write slot 1's values into it, or the reverse.
    m_filling = true;
    const SmsServerSettings::Modem& m = m_editor.modem(slot);
    m_gbPhone->setTitle(QStringLiteral("手机%1").arg(slot));
    m_cbReceive->setChecked(m.receive);
    m_cbSend->setChecked(m.send);
    // The port list is rebuilt for each slot from that slot's port and the ports available now.
    // selectData then adds the stored port if the list lacks it.
    m_cbPort->clear();
    for (const PhoneSettingsEditor::Choice& c : PhoneSettingsEditor::ports(m.port, SerialPorts::available()))
        m_cbPort->addItem(c.first, c.second);
    selectData(m_cbPort, m.port);
    // Rebuilding this list fires currentIndexChanged, which reaches cbConnectionChange; m_filling
    // keeps that call from writing.
    m_cbConnection->clear();
    for (const PhoneSettingsEditor::Choice& c : PhoneSettingsEditor::connections())
        m_cbConnection->addItem(c.first, c.second);
    selectData(m_cbConnection, m.connection);
    m_edPin->setText(m.pin);
    m_cbUseGammuLog->setChecked(m.useGammuLog);
    m_edGammuLog->setText(m.gammuLog);
    // The log level is chosen by shown text through logLevelShown, unlike the other boxes, which
    // are chosen by data.
    m_cbLogLevel->setCurrentText(PhoneSettingsEditor::logLevelShown(m.gammuLogLevel));
    m_cbUseSendLog->setChecked(m.useSendLog);
    m_edSendLog->setText(m.sendLog);
    m_cbUseReceiveLog->setChecked(m.useReceiveLog);
    m_edReceiveLog->setText(m.receiveLog);
    m_filling = false;
    // This runs once filling ends, so the port label and enabled state follow the connection just
    // shown. The value it writes back is the one just read.
    cbConnectionChange();
}

void PhoneSettingsDialog::showGeneral()
{
    const PhoneSettingsEditor::General g = m_editor.general();
    m_edSmsNumber->setText(g.smsNumber);
    m_edRetries->setText(g.smsSendingRetries);
    m_edTimeout->setText(g.smsSendingTimeout);
    m_cbCollect->setChecked(g.collectSms);
    m_edOtherCost->setText(g.otherSmsCost);
    m_edCurrency->setText(g.smsCurrency);
    m_cbUseGatewayLog->setChecked(g.useGatewayLog);
    m_edGatewayLog->setText(g.gatewayLog);
    m_lvSpecial->clear();
    for (const SmsServerSettings::SpecialCost& entry : m_editor.specialCosts())
        new QTreeWidgetItem(m_lvSpecial, {entry.number, entry.cost});
    lvSpecialCostSelectionChange();
}

void PhoneSettingsDialog::cbConnectionChange()
{
    const QString connection = m_cbConnection->currentData().toString();
    // An empty label means the connection type takes no port. Both port widgets are then disabled,
    // and the old label text stays.
    const QString label = PhoneSettingsEditor::portLabel(connection);
    m_lbPort->setEnabled(!label.isEmpty());
    m_cbPort->setEnabled(!label.isEmpty());
    if (!label.isEmpty())
        m_lbPort->setText(label);
    // An empty connection is never stored, so an unset slot stays unset.
    if (!m_filling && shownSlot() > 0 && !connection.isEmpty())
        m_editor.modem(shownSlot()).connection = connection;
}

void PhoneSettingsDialog::lvSpecialCostSelectionChange()
{
    const int selected = int(m_lvSpecial->selectedItems().size());
    // The editor decides from the selected count which of the two buttons are allowed.
    m_btnDelete->setEnabled(PhoneSettingsEditor::canRemoveSpecialCosts(selected));
    m_btnEdit->setEnabled(PhoneSettingsEditor::canEditSpecialCost(selected));
}

void PhoneSettingsDialog::browse(QLineEdit* field)
{
    // The file dialog opens in the folder of the field's current path.
    const QString file = dialogService().openFileName(this, QStringLiteral("Please select file"),
                                                      QFileInfo(field->text()).absolutePath(),
                                                      QStringLiteral("All Files (*);;Text Files (*.txt)"));
    // An empty result means no file was chosen, so the field keeps its text.
    if (!file.isEmpty())
        field->setText(file);
}

void PhoneSettingsDialog::save()
{
    // The editor drives saving and calls back either to ask a question, with No as the default
    // answer, or to warn. Only a true result closes the dialog as accepted.
    const bool saved = m_editor.save(
            [this](const QString& question) {
                return dialogService().question(this, QStringLiteral("提示"), question, QMessageBox::No);
            },
            [this](const QString& message) {
                dialogService().message(this, DialogService::Icon::Warning, QString(), message,
                                        QMessageBox::Ok, QMessageBox::Ok);
            });
    if (saved)
        accept();
}
