/*
 * Implements three update actions, chosen by the first argument. check runs an UpdateCheck against
 * the configured address and waits for its finished signal in a local event loop. keygen writes a
 * new secret key to a file that must not exist yet and prints the public half. sign signs a file
 * with a key read from disk and writes the signature beside it. Each action reports through
 * tab-separated lines on out or a single line on err, returning 0, or 1 on failure; any other
 * argument shape gives the usage text and 2.
 */
#include "CliCommand.h"
#include "core/AppConfig.h"
#include "core/ProgramHome.h"
#include "maintenance/UpdateCheck.h"
#include "maintenance/UpdateSignature.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Converts the configured timeout from seconds to the milliseconds passed to UpdateCheck; e.g. the
// default 30 becomes 30000.
constexpr int millisecondsPerSecond = 1000;

// The online update from the command line: what the update window's check finds, and
// the publisher's side, a key pair and the signature the program demands.
class UpdateCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("update"); }
    QString synopsis() const override
    {
        return QStringLiteral("update check | update keygen --key KEYFILE | update sign FILE --key KEYFILE");
    }
    QString summary() const override
    {
        return QStringLiteral(
                "ask the update server for its version; make a signing key; sign an executable as "
                "FILE.sig");
    }
    int run(const QStringList& args, QTextStream& out, QTextStream& err) override
    {
        const QString action = args.value(0);
        if (action == QLatin1String("check") && args.size() == 1)
            return check(out, err);
        // The key file is whatever follows "--key" in the second-to-last position, e.g. "k" for
        // both "keygen --key k" and "sign app --key k". Any other shape leaves it empty, and
        // keygen and sign then fall through to the usage message.
        const QString keyFile = args.size() >= 3 && args.at(args.size() - 2) == QLatin1String("--key")
                                        ? args.constLast()
                                        : QString();
        if (action == QLatin1String("keygen") && args.size() == 3 && !keyFile.isEmpty())
            return keygen(keyFile, out, err);
        if (action == QLatin1String("sign") && args.size() == 4 && !keyFile.isEmpty())
            return sign(args.at(1), keyFile, out, err);
        err << "usage: velmora-cli " << synopsis() << '\n';
        return 2;
    }

private:
    static int check(QTextStream& out, QTextStream& err)
    {
        const QString home = ProgramHome::path();
        if (home.isEmpty()) {
            err << "velmora-cli update: no usable program home (check VELMORA_HOME)\n";
            return 1;
        }
        const AppConfig& config = AppConfig::current();
        UpdateCheck check(home, QUrl(config.updateAddress()), config.fileVersion(),
                          config.networkTimeoutSeconds() * millisecondsPerSecond);
        UpdateCheck::Result result;
        // The check runs asynchronously; this loop blocks until finished fires, and the lambda
        // then copies the result out and quits the loop.
        QEventLoop loop;
        QObject::connect(&check, &UpdateCheck::finished, &loop, [&](const UpdateCheck::Result& r) {
            result = r;
            loop.quit();
        });
        check.start();
        loop.exec();
        // Only the two failure outcomes return early; both success outcomes fall through to the
        // three-line report.
        switch (result.outcome) {
        case UpdateCheck::Outcome::NetworkError:
            err << "velmora-cli update: 网络连接错误!\t" << result.errorText << '\n';
            return 1;
        case UpdateCheck::Outcome::UnreadableVersion:
            err << "velmora-cli update: 更新服务器上的 version.txt 无法识别\n";
            return 1;
        case UpdateCheck::Outcome::UpToDate:
        case UpdateCheck::Outcome::UpdateOffered:
            break;
        }
        const bool offered = result.outcome == UpdateCheck::Outcome::UpdateOffered;
        out << "server\t" << result.serverVersion << '\n'
            << "running\t" << config.fileVersion() << '\n'
            << "update\t" << (offered ? "offered" : "none") << '\n';
        return 0;
    }

    static int keygen(const QString& keyFile, QTextStream& out, QTextStream& err)
    {
        // An existing file is never replaced, so running keygen a second time cannot destroy a key
        // that is already in use.
        if (QFileInfo::exists(keyFile)) {
            err << "velmora-cli update: " << keyFile << " exists already; a key is never overwritten\n";
            return 1;
        }
        const UpdateSignature::KeyPair pair = UpdateSignature::generateKeyPair();
        // QSaveFile writes to a temporary file and replaces keyFile only on commit, so a failed
        // step leaves no partial key file behind.
        QSaveFile file(keyFile);
        // An empty secret key counts as a generation failure and nothing is written. Owner-only
        // permissions are set before the key is written, and the write must cover the key plus its
        // trailing newline.
        if (pair.secretKey.isEmpty() || !file.open(QIODevice::WriteOnly)
            || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            || file.write(pair.secretKey + '\n') != pair.secretKey.size() + 1 || !file.commit()) {
            err << "velmora-cli update: cannot write " << keyFile << ": " << file.errorString() << '\n';
            return 1;
        }
        out << "publicKey\t" << QString::fromLatin1(pair.publicKey) << '\n';
        return 0;
    }

    static int sign(const QString& target, const QString& keyFile, QTextStream& out, QTextStream& err)
    {
        QFile key(keyFile);
        if (!key.open(QIODevice::ReadOnly)) {
            err << "velmora-cli update: cannot read " << keyFile << ": " << key.errorString() << '\n';
            return 1;
        }
        QString error;
        // signFile signals failure with an empty signature and puts the reason in error.
        const QByteArray signature = UpdateSignature::signFile(target, key.readAll(), &error);
        if (signature.isEmpty()) {
            err << "velmora-cli update: " << error << '\n';
            return 1;
        }
        // The signature goes next to the target with ".sig" appended, e.g. app.exe gives
        // app.exe.sig; on commit it replaces any earlier file of that name.
        const QString signaturePath = target + QStringLiteral(".sig");
        QSaveFile file(signaturePath);
        if (!file.open(QIODevice::WriteOnly) || file.write(signature) != signature.size() || !file.commit()) {
            err << "velmora-cli update: cannot write " << signaturePath << ": " << file.errorString() << '\n';
            return 1;
        }
        out << "signature\t" << signaturePath << '\n';
        return 0;
    }
};

} // namespace

VELMORA_CLI_COMMAND(UpdateCommand)
