#pragma once

#include "phone/SmsServerSettings.h"

#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <utility>

// What the phone settings window edits: a working copy of SmsServer.ini, one record per
// slot and the sending and log settings, and the rules of saving it.
class PhoneSettingsEditor
{
public:
    static constexpr int MaxSpecialCosts = 200;

    struct General
    {
        QString receiveDir;
        QString sendDir;
        bool useGatewayLog = true;
        QString gatewayLog;
        QString smsNumber;
        bool collectSms = false;
        QString smsSendingRetries;
        QString smsSendingTimeout;
        QString otherSmsCost;
        QString smsCurrency;
    };

    // One entry of a drop-down list: the text shown and the value stored.
    using Choice = std::pair<QString, QString>;

    explicit PhoneSettingsEditor(SmsServerSettings& settings);

    // Reads every value from the file into the working copy.
    void load();

    SmsServerSettings::Modem& modem(int slot) { return m_modems[size_t(slot - 1)]; }
    const SmsServerSettings::Modem& modem(int slot) const { return m_modems[size_t(slot - 1)]; }
    General& general() { return m_general; }
    const QList<SmsServerSettings::SpecialCost>& specialCosts() const { return m_specialCosts; }
    // Removes the entries at the given rows (the selection).
    void removeSpecialCosts(QList<int> rows);
    static bool canEditSpecialCost(int selectedCount) { return selectedCount == 1; }
    static bool canRemoveSpecialCosts(int selectedCount) { return selectedCount > 0; }

    // The window's answers while saving: a Yes/No question, and a message to show.
    using Ask = std::function<bool(const QString& question)>;
    using Tell = std::function<void(const QString& message)>;

    // OK: asks about a shared port, writes the file and checks the costs. True when the
    // window closes; false keeps it open (what was written before a bad cost stays).
    bool save(const Ask& ask, const Tell& tell);

    // Value lists.
    static const QList<Choice>& connections();
    static const QList<Choice>& logLevels();
    // The level shown for a stored value; "Only errors" for anything unknown.
    static QString logLevelShown(const QString& stored);
    // The port list: the serial devices present, and the stored value when it is not
    // among them ("comN:" shown as "COMN:").
    static QList<Choice> ports(const QString& stored, const QStringList& available);
    // The label before the port list; empty when the connection has no port (infrared).
    static QString portLabel(const QString& connection);

private:
    static bool isDecimal(const QString& text);

    SmsServerSettings& m_settings;
    std::array<SmsServerSettings::Modem, 2> m_modems;
    General m_general;
    QList<SmsServerSettings::SpecialCost> m_specialCosts;
};
