/*
 * Implements AppConfig around a static table that maps each Key to its conf.ini section and name,
 * its kind, its default and, for integers, its allowed range. reset fills the value hash with
 * every default and clears the rejected list and the problem. load calls reset and then replaces
 * each value with what readValue makes of the file, so a key absent from conf.ini keeps its
 * default. The typed getters read the hash, and current() hands out one instance per process,
 * built on first use.
 */
#include "AppConfig.h"

#include "util/IniFile.h"
#include "util/Scramble.h"
#include "util/ScrambleKeys.h"

#include <QFile>
#include <algorithm>
#include <climits>

namespace {

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// The scrambled form of the empty password: a two-digit seed with nothing after it.
QString scrambledEmptyPassword()
{
    return QStringLiteral("00");
}

} // namespace

const QVector<AppConfig::KeySpec>& AppConfig::keys()
{
    // The table is built once, on the first call. Integer entries list their minimum and maximum
    // after the default; the other entries keep 0 and 0, which readValue consults only for
    // integers. For example, MinPhoneLen accepts 4 to 11 and falls back to 5.
    static const QVector<KeySpec> table = {
            {Key::ProductName, text("productInfo"), text("productName"), Kind::ScrambledText,
             text("Orlinde")},
            {Key::CompanyName, text("productInfo"), text("companyName"), Kind::ScrambledText,
             text("维莫拉软件工作室")},
            {Key::CompanyWeb, text("productInfo"), text("companyWeb"), Kind::ScrambledText,
             text("http://www.velmora.cn")},
            {Key::Copyright, text("productInfo"), text("copyright"), Kind::ScrambledText,
             text("Copyright © 2026 维莫拉软件工作室 版权所有")},
            {Key::UpdateAddress, text("update"), text("updateaddr"), Kind::Text,
             text("http://www.velmora.cn/update/")},
            {Key::UpdatePublicKey, text("update"), text("publicKey"), Kind::Text, builtInUpdatePublicKey()},
            {Key::BackupFolder, text("backup"), text("folder"), Kind::Text, text("backup")},
            {Key::SkinIndex, text("other"), text("SkinIndex"), Kind::Integer, 0, 0, 1},
            {Key::PasswordFlag, text("other"), text("pwflag"), Kind::Integer, 1, INT_MIN, INT_MAX},
            {Key::HideCompanyFlag, text("other"), text("HideCompanyflag"), Kind::Integer, 0, INT_MIN,
             INT_MAX},
            {Key::AutoLogin, text("other"), text("AutoLogin"), Kind::Integer, 0, INT_MIN, INT_MAX},
            {Key::LoginUser, text("other"), text("LoginUser"), Kind::Text, text("admin")},
            {Key::RememberedPassword, text("other"), text("pw"), Kind::Text, scrambledEmptyPassword()},
            {Key::MinPhoneLen, text("SMS"), text("MinPhoneLen"), Kind::Integer, 5, 4, 11},
            {Key::NetworkDefaultHost, text("network"), text("defaultHost"), Kind::Text, builtInGatewayHost()},
            {Key::NetworkTimeout, text("network"), text("timeout"), Kind::Integer, 30, 1, 600},
    };
    return table;
}

const AppConfig::KeySpec& AppConfig::spec(Key key)
{
    const auto& table = keys();
    // The result is dereferenced without an end check, so every Key must have a row in the table.
    return *std::find_if(table.cbegin(), table.cend(), [key](const KeySpec& s) { return s.key == key; });
}

QString AppConfig::compiledFileVersion()
{
    return QStringLiteral(VELMORA_VERSION);
}

AppConfig& AppConfig::current()
{
    static AppConfig config;
    return config;
}

AppConfig::AppConfig()
    : m_fileVersion(compiledFileVersion())
{
    // The constructor leaves every key at its default, so the getters already work before load is
    // called.
    reset();
}

void AppConfig::reset()
{
    m_values.clear();
    m_rejected.clear();
    m_problem.clear();
    for (const KeySpec& s : keys())
        m_values.insert(s.key, s.defaultValue);
}

void AppConfig::load(const IniFile& conf)
{
    reset();
    // The file's problem is recorded for the caller, but the per-key reads below still run, and
    // any key the IniFile reports as absent keeps its default.
    m_problem = conf.problem();
    for (const KeySpec& s : keys())
        m_values.insert(s.key, readValue(conf, s));
}

QString AppConfig::normalizedGatewayHost(const QString& configured)
{
    QString host = configured.trimmed();
    while (host.endsWith(u'/'))
        host.chop(1);
    if (host.isEmpty())
        return builtInGatewayHost();
    if (!host.contains(QLatin1String("://")))
        host.prepend(QStringLiteral("http://"));
    return host;
}

QVariant AppConfig::readValue(const IniFile& conf, const KeySpec& s)
{
    if (!conf.valueExists(s.section, s.name))
        return s.defaultValue;
    const QString stored = conf.readString(s.section, s.name);
    // The key is recorded as "section/name", e.g. "SMS/MinPhoneLen", in rejectedKeys when its
    // stored value cannot be used.
    const QString rejectedName = s.section + u'/' + s.name;
    switch (s.kind) {
    case Kind::Text:
        return stored;
    case Kind::ScrambledText:
        try {
            return unscrambleText(stored, ScrambleKeys::product());
        } catch (const ScrambleConversionError&) {
            // A value that is not in scrambled form must never reach the screen as hex
            // or garbage, and must not stop the start-up either.
            m_rejected.append(rejectedName);
            return s.defaultValue;
        }
    case Kind::Integer: {
        bool ok = false;
        // Surrounding spaces are ignored. For example, a MinPhoneLen of " 12" parses to 12 but
        // exceeds the maximum of 11, so it is rejected and 5 is used.
        const int number = stored.trimmed().toInt(&ok);
        if (!ok || number < s.minimum || number > s.maximum) {
            m_rejected.append(rejectedName);
            return s.defaultValue;
        }
        return number;
    }
    }
    // This is reached only for a kind outside the three the switch handles.
    return s.defaultValue;
}

QVariant AppConfig::value(Key key) const
{
    // A key missing from the hash would give an invalid QVariant, but reset inserts every key in
    // the table.
    return m_values.value(key);
}

void AppConfig::setApplicationDirectory(const QString& directory)
{
    // Appends "/" unless the directory already ends with one, e.g. "/opt/v" becomes "/opt/v/".
    m_applicationDirectory = directory.endsWith(u'/') ? directory : directory + u'/';
}

void AppConfig::setSkinIndex(int index)
{
    // The value is stored without the range check that load applies to SkinIndex.
    m_values.insert(Key::SkinIndex, index);
}

void AppConfig::setPwflag(int flag)
{
    m_values.insert(Key::PasswordFlag, flag);
}
