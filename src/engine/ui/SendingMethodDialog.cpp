/*
 * Builds a modal choice of the three sending methods, shown as radio buttons in one button group,
 * with OK and Cancel. Each button's id is its method's integer value. The checked id therefore
 * converts straight back to a SendingMethod, and choose finds a button by the same value.
 */
#include "SendingMethodDialog.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

SendingMethodDialog::SendingMethodDialog(SendingMethod currentMethod, QWidget* parent)
    : QDialog(parent)
    , m_methods(new QButtonGroup(this))
{
    setWindowTitle(QStringLiteral("设置短信发送方式"));
    auto* group = new QGroupBox(QStringLiteral("选择短信发送方式"));
    auto* groupLayout = new QVBoxLayout(group);
    const std::pair<SendingMethod, QString> items[] = {
            {SendingMethod::Phone, QStringLiteral("   手机发送")},
            {SendingMethod::MobileGateway, QStringLiteral("   网络短信一（需要开通帐号）")},
            {SendingMethod::TelecomGateway, QStringLiteral("   网络短信二 （需要开通帐号）")},
    };
    for (const auto& [method, caption] : items) {
        auto* item = new QRadioButton(caption);
        // The id ties the button to its method. QButtonGroup is exclusive by default, so at most
        // one method is checked.
        m_methods->addButton(item, toInt(method));
        groupLayout->addWidget(item);
    }
    choose(currentMethod);

    auto* ok = new QPushButton(QStringLiteral("确定"));
    auto* cancel = new QPushButton(QStringLiteral("取消"));
    // Enter accepts the dialog.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
}

SendingMethod SendingMethodDialog::chosenMethod() const
{
    return static_cast<SendingMethod>(m_methods->checkedId());
}

void SendingMethodDialog::choose(SendingMethod method)
{
    // A method with no button leaves the current check as it was.
    if (QAbstractButton* item = m_methods->button(toInt(method)))
        item->setChecked(true);
}
