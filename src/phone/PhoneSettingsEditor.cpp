/*
 * Keeps a working copy of the settings file for the phone settings window. load() copies in the
 * two modem records, the general values and the special costs, the window edits that copy, and
 * save() checks it and writes it back. Saving writes the general and modem values first and the
 * costs last. A bad cost therefore stops the save after the earlier values are already written.
 * Static helpers give the drop-down lists and the port label.
 */
#include "phone/PhoneSettingsEditor.h"

#include <QDir>
#include <QRegularExpression>
#include <algorithm>

PhoneSettingsEditor::PhoneSettingsEditor(SmsServerSettings& settings)
    : m_settings(settings)
{}

void PhoneSettingsEditor::load()
{
    for (int slot = 1; slot <= 2; ++slot)
        modem(slot) = m_settings.modem(slot);
    m_general.receiveDir = m_settings.receiveDir();
    m_general.sendDir = m_settings.sendDir();
    m_general.useGatewayLog = m_settings.useGatewayLog();
    m_general.gatewayLog = m_settings.gatewayLog();
    m_general.smsNumber = m_settings.smsNumberText();
    m_general.collectSms = m_settings.collectSms();
    m_general.smsSendingRetries = m_settings.smsSendingRetriesText();
    m_general.smsSendingTimeout = m_settings.smsSendingTimeoutText();
    m_general.otherSmsCost = m_settings.otherSmsCost();
    m_general.smsCurrency = m_settings.smsCurrency();
    // Only the first MaxSpecialCosts (200) entries are loaded; any beyond them are left out of the
    // copy.
    m_specialCosts = m_settings.specialCosts().mid(0, MaxSpecialCosts);
}

void PhoneSettingsEditor::removeSpecialCosts(QList<int> rows)
{
    // Removing from the highest row down keeps the lower rows' indices valid, and duplicates are
    // dropped so no row is removed twice: rows {1, 3, 1} remove row 3, then row 1. Rows out of
    // range are skipped.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int row : std::as_const(rows)) {
        if (row >= 0 && row < m_specialCosts.size())
            m_specialCosts.removeAt(row);
    }
}

bool PhoneSettingsEditor::save(const Ask& ask, const Tell& tell)
{
    const auto switchedOn = [this](int slot) { return modem(slot).send || modem(slot).receive; };
    // The port question is asked only when both slots are switched on and share a port; answering
    // No keeps the window open before anything is written.
    if (switchedOn(1) && switchedOn(2) && modem(1).port == modem(2).port
        && !ask(QStringLiteral("当前串口设置给其他串口设置一样，是否继续 ?")))
        return false;

    // A settings file that was not read is not written either; saying nothing would
    // let the window close as if the settings were kept.
    const QString problem = m_settings.problem();
    if (!problem.isEmpty()) {
        tell(problem);
        return false;
    }
    bool written = m_settings.setReceiveDir(m_general.receiveDir);
    // The non-short-circuit &= runs every setter even after one fails, and a single message then
    // covers all failures.
    written &= m_settings.setSendDir(m_general.sendDir);
    written &= m_settings.setUseGatewayLog(m_general.useGatewayLog);
    written &= m_settings.setGatewayLog(m_general.gatewayLog);
    written &= m_settings.setSmsNumber(m_general.smsNumber);
    written &= m_settings.setCollectSms(m_general.collectSms);
    written &= m_settings.setSmsSendingRetries(m_general.smsSendingRetries);
    written &= m_settings.setSmsSendingTimeout(m_general.smsSendingTimeout);
    for (int slot = 1; slot <= 2; ++slot)
        written &= m_settings.writeModem(slot, modem(slot));
    const auto notWritten = [this, &tell] {
        tell(QStringLiteral("无法写入设置文件 %1").arg(QDir::toNativeSeparators(m_settings.path())));
        return false;
    };
    if (!written)
        return notWritten();

    const auto refuse = [&tell](const QString& cost) {
        tell(cost + QStringLiteral(" SMS cost is not valid"));
        return false;
    };
    for (const SmsServerSettings::SpecialCost& entry : std::as_const(m_specialCosts)) {
        if (!isDecimal(entry.cost))
            return refuse(entry.cost);
    }
    // Costs are written under keys numbered from 1; with three costs, key 4 is then removed, the
    // first number past the list.
    for (int i = 0; i < m_specialCosts.size(); ++i)
        written &= m_settings.setSpecialCost(i + 1, m_specialCosts.at(i));
    written &= m_settings.removeSpecialCost(int(m_specialCosts.size()) + 1);

    // An empty cost for other numbers is allowed and written as it is.
    if (!m_general.otherSmsCost.isEmpty() && !isDecimal(m_general.otherSmsCost))
        return refuse(m_general.otherSmsCost);
    written &= m_settings.setOtherSmsCost(m_general.otherSmsCost);
    written &= m_settings.setSmsCurrency(m_general.smsCurrency);
    // notWritten() tells the user and returns false, so this is true only when every write
    // succeeded.
    return written || notWritten();
}

bool PhoneSettingsEditor::isDecimal(const QString& text)
{
    // Accepts an optional sign, digits with an optional point or a leading point, an optional
    // exponent and surrounding spaces: "1.5", ".5", "2e3" and " -3. " pass; "1,5", "." and "" do
    // not.
    static const QRegularExpression decimal(
            QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    return decimal.match(text).hasMatch();
}

const QList<PhoneSettingsEditor::Choice>& PhoneSettingsEditor::connections()
{
    static const QList<Choice> list{
            {QStringLiteral("Nokia device (FBUS)"), QStringLiteral("fbus")},
            {QStringLiteral("Nokia device (MBUS)"), QStringLiteral("mbus")},
            {QStringLiteral("Nokia device (DLR3)"), QStringLiteral("dlr3")},
            {QStringLiteral("Nokia device (BlueTooth)"), QStringLiteral("bluephonet")},
            {QStringLiteral("Nokia device (Infrared)"), QStringLiteral("irdaphonet")},
            {QStringLiteral("AT device (19200)"), QStringLiteral("at19200")},
            {QStringLiteral("AT device (115200)"), QStringLiteral("at115200")},
            {QStringLiteral("AT device (BlueTooth)"), QStringLiteral("blueat")},
            {QStringLiteral("AT device (Infrared)"), QStringLiteral("irdaat")},
    };
    return list;
}

const QList<PhoneSettingsEditor::Choice>& PhoneSettingsEditor::logLevels()
{
    static const QList<Choice> list{
            {QStringLiteral("Binary format"), QStringLiteral("binary")},
            {QStringLiteral("Communication"), QStringLiteral("textdate")},
            {QStringLiteral("Full communication"), QStringLiteral("textalldate")},
            {QStringLiteral("Only errors"), QStringLiteral("errorsdate")},
    };
    return list;
}

QString PhoneSettingsEditor::logLevelShown(const QString& stored)
{
    for (const Choice& c : logLevels()) {
        // Example: "textdate" shows as "Communication".
        if (c.second == stored)
            return c.first;
    }
    return QStringLiteral("Only errors");
}

QList<PhoneSettingsEditor::Choice> PhoneSettingsEditor::ports(const QString& stored,
                                                              const QStringList& available)
{
    QList<Choice> list;
    for (const QString& device : available)
        list.append({device, device});
    // Each available device shows as its own name. A stored value that is not among them goes
    // first, so the current setting stays selectable: "com2:" shows as "COM2:" but keeps "com2:"
    // as its value, and "/dev/ttyUSB0" shows unchanged. An empty stored value adds nothing.
    const bool present =
            std::any_of(list.cbegin(), list.cend(), [&](const Choice& c) { return c.second == stored; });
    if (!present && !stored.isEmpty()) {
        static const QRegularExpression com(QStringLiteral("^com\\d+:$"),
                                            QRegularExpression::CaseInsensitiveOption);
        list.prepend({com.match(stored).hasMatch() ? stored.toUpper() : stored, stored});
    }
    return list;
}

QString PhoneSettingsEditor::portLabel(const QString& connection)
{
    // Bluetooth connections take a device address instead of a port; every other connection,
    // "none" included, gets the serial-port label.
    if (connection == QLatin1String("bluephonet") || connection == QLatin1String("blueat"))
        return QStringLiteral("设备地址：");
    if (connection == QLatin1String("irdaphonet") || connection == QLatin1String("irdaat"))
        return {};
    return QStringLiteral("串口：");
}
