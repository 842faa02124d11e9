#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

class IniFile;

// The process-wide settings read from conf.ini at start. Every key the program knows
// is listed once in keys() with its section, default and allowed range; the typed
// accessors below read from the values loaded through that table.
//
// Each process loads conf.ini once, into current(): the program's data module and
// velmora-cli's main() before any command. Nothing else reads conf.ini for these
// settings; whoever needs one is given this object or reads current().
class AppConfig
{
public:
    enum class Key {
        ProductName,
        CompanyName,
        CompanyWeb,
        Copyright,
        UpdateAddress,
        UpdatePublicKey,
        BackupFolder,
        SkinIndex,
        PasswordFlag,
        HideCompanyFlag,
        AutoLogin,
        LoginUser,
        RememberedPassword,
        MinPhoneLen,
        NetworkDefaultHost,
        NetworkTimeout,
    };

    enum class Kind {
        Text,          // taken verbatim
        ScrambledText, // unscrambled with the product key
        Integer,       // whole number, replaced by the default outside [minimum, maximum]
    };

    struct KeySpec
    {
        Key key;
        QString section;
        QString name;
        Kind kind;
        QVariant defaultValue;
        int minimum = 0;
        int maximum = 0;
    };

    // Every conf.ini key, in the order the data module reads them.
    static const QVector<KeySpec>& keys();
    static const KeySpec& spec(Key key);

    // The version compiled into the program; stands for the executable's FileVersion.
    static QString compiledFileVersion();
    // Where both gateways live when conf.ini names no other host.
    static QString builtInGatewayHost() { return QStringLiteral("http://sms.velmora.cn"); }
    // The maker's update signing key, in force when conf.ini names no other.
    static QString builtInUpdatePublicKey()
    {
        return QStringLiteral("MeJNAl+iE9WyuligRDDRY5bMeNqkqdRYjyRjHLAXmFM=");
    }
    // A host as conf.ini may give it, made usable: trimmed, without trailing "/", with
    // "http://" when it names no scheme; the built-in host when empty.
    static QString normalizedGatewayHost(const QString& configured);

    // The one configuration of the running program.
    static AppConfig& current();

    AppConfig();

    // Reads every key; missing, malformed or out-of-range values yield their defaults.
    // A conf.ini that could not be read leaves every default in force; problem() then
    // says why, for the caller to report once.
    void load(const IniFile& conf);
    QString problem() const { return m_problem; }
    // Back to the built-in defaults (the state before load).
    void reset();

    QVariant value(Key key) const;

    QString productName() const { return value(Key::ProductName).toString(); }
    QString companyName() const { return value(Key::CompanyName).toString(); }
    QString companyWeb() const { return value(Key::CompanyWeb).toString(); }
    QString copyright() const { return value(Key::Copyright).toString(); }
    QString updateAddress() const { return value(Key::UpdateAddress).toString(); }
    // The key that signs the update server's executables (base64 Ed25519).
    QByteArray updatePublicKey() const { return value(Key::UpdatePublicKey).toString().trimmed().toLatin1(); }
    // Where backups go unless the user picks another folder; relative to the program home
    // unless absolute.
    QString backupFolder() const { return value(Key::BackupFolder).toString(); }
    int skinIndex() const { return value(Key::SkinIndex).toInt(); }
    // 1 while the administrator's password is still empty.
    int pwflag() const { return value(Key::PasswordFlag).toInt(); }
    bool hideCompany() const { return value(Key::HideCompanyFlag).toInt() == 1; }
    bool autoLogin() const { return value(Key::AutoLogin).toInt() == 1; }
    QString loginUser() const { return value(Key::LoginUser).toString(); }
    // The remembered login as stored (scrambled with the login key).
    QString rememberedPassword() const { return value(Key::RememberedPassword).toString(); }
    int minPhoneLen() const { return value(Key::MinPhoneLen).toInt(); }
    QString networkDefaultHost() const { return value(Key::NetworkDefaultHost).toString(); }
    // The host both gateways' default addresses start with, e.g. "http://sms.velmora.cn".
    QString gatewayHost() const { return normalizedGatewayHost(networkDefaultHost()); }
    int networkTimeoutSeconds() const { return value(Key::NetworkTimeout).toInt(); }

    QString fileVersion() const { return m_fileVersion; }
    void setFileVersion(const QString& version) { m_fileVersion = version; }

    // The program home with a trailing "/"; every file path of the program starts here.
    QString applicationDirectory() const { return m_applicationDirectory; }
    void setApplicationDirectory(const QString& directory);

    // The settings that change while the program runs; the callers write conf.ini.
    void setSkinIndex(int index);
    void setPwflag(int flag);

    // Keys whose stored value could not be used (unscrambling failed, out of range,
    // not a number), as "section/key"; their defaults are in force.
    const QStringList& rejectedKeys() const { return m_rejected; }

private:
    QVariant readValue(const IniFile& conf, const KeySpec& spec);

    QHash<Key, QVariant> m_values;
    QString m_fileVersion;
    QString m_applicationDirectory;
    QStringList m_rejected;
    QString m_problem;
};
