#pragma once

#include <QAbstractHttpServer>
#include <QHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QVariant>
#include <optional>

class QHttpServerResponder;
class QSslCertificate;
class QSslKey;

// A stand-in for the two SOAP gateways, SmsService and TeleService, on one port. It
// serves both WSDL documents, answers every operation from a small scriptable state
// (accounts with password digests and balances, received SMS, tasks, uploads, fee
// records), and records every request it answered. Its state and behaviour are set
// through the methods below, from any thread, or through the JSON control API under
// /control/. Delays block the server's own thread, so tests run it on its own thread
// (SimulatorThread).
class GatewaySimulator : public QAbstractHttpServer
{
    Q_OBJECT

public:
    enum class Fault {
        None,
        Http500,   // status 500 with an HTML page instead of a SOAP reply
        SoapFault, // status 500 with a SOAP fault
        Drop,      // the connection is closed without an answer; the operation does nothing
        Hangup,    // the operation takes effect, then the connection closes without an answer
        Malformed, // status 200 with a truncated envelope
    };

    struct RecordedRequest
    {
        QString service;   // "sms", "tele", or "wsdl" for a description fetch
        QString operation; // empty for a description fetch
        QString path;
        QList<QPair<QByteArray, QByteArray>> headers;
        QVariantMap params; // by XML parameter name
        QByteArray body;

        QByteArray header(const QByteArray& name) const;
    };

    explicit GatewaySimulator(QObject* parent = nullptr);

    // Serves HTTPS instead of HTTP; call before start().
    void useTls(const QSslCertificate& certificate, const QSslKey& key);

    // Returns the port, 0 on failure. Call on the thread that runs the simulator.
    quint16 start(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);

    // Replaces the whole state: the form of the --state file (velmora-gateway-sim --help).
    bool loadState(const QJsonObject& state, QString* error);
    QJsonObject state() const;
    // Back to an empty state without accounts, faults, delays or record.
    void reset();

    // service: "sms" or "tele". The password is the plain text; its digest is kept.
    void addAccount(const QString& service, const QString& user, const QString& password, qint64 balance);
    bool setBalance(const QString& service, const QString& user, qint64 balance);
    std::optional<qint64> balance(const QString& service, const QString& user) const;
    QString passwordDigest(const QString& service, const QString& user) const;
    bool setDisabled(const QString& service, const QString& user, bool disabled);
    // A charge that clientFeeRecordSearch of the TeleService account lists when its
    // RecTime ("yyyy-MM-dd HH:mm:ss") falls in the range asked for; fields as the
    // returnFeeRecord type names them.
    bool addFeeRecord(const QString& user, const QJsonObject& record);
    // The file types (".doc", lower case) UploadFile takes; others it refuses.
    void setUploadTypes(const QStringList& extensions);
    // From now on the call or conference task answers its state queries with the
    // states set here, every number without one "waiting" (0), and no longer moves on
    // by itself with each query. False for an unknown task.
    bool setCallState(const QString& taskId, const QString& phone, int state);
    // A message waiting for GetRecvSMS of the SmsService account.
    bool queueIncoming(const QString& user, const QString& fromtel, const QString& smsmsg,
                       const QString& recvtime);

    // The operation ("SmsSend" for both services, "tele.SmsSend" for one) answers with
    // this result and does nothing else: a number or text for scalar results and for the
    // code field of records, an object to set record fields. An invalid value clears it.
    void forceResult(const QString& operation, const QVariant& result);
    // Milliseconds to wait before answering; operation "" means every request.
    void setDelay(const QString& operation, int ms);
    // The next count answers of the operation ("" every operation, "WSDL" the
    // descriptions) fail this way; count -1 until cleared with Fault::None.
    void injectFault(const QString& operation, Fault fault, int count = 1, const QString& faultText = {});

    // The next answer of the operation is exactly this body with this status, whatever
    // the request; for replies no SOAP server would send.
    void setRawReply(const QString& operation, int status, const QByteArray& body);

    QList<RecordedRequest> requests() const;
    void clearRequests();

    static std::optional<Fault> faultFromName(const QString& name);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    struct Incoming
    {
        QString fromtel;
        QString smsmsg;
        QString recvtime;
    };
    struct Account
    {
        QString digest;
        qint64 balance = 0;
        bool disabled = false;
        QList<Incoming> incoming;
        QJsonArray fees;
        QJsonArray recordings;
    };
    struct Task
    {
        QString kind; // "fax", "sms", "voice", "call", "conf"
        QString user;
        QString caller;
        QStringList phones;
        QString started;
        int polls = 0;
        // Set through setCallState(): the states by number, which then replace the
        // progress by queries.
        std::optional<QHash<QString, int>> scripted;
    };
    struct FaultPlan
    {
        Fault fault = Fault::None;
        int remaining = 0;
        QString text;
    };

    void handleWsdl(const QHttpServerRequest& request, QTcpSocket* socket, const QString& serviceKey);
    void handleSoap(const QHttpServerRequest& request, QTcpSocket* socket, const QString& serviceKey);
    void handleControl(const QHttpServerRequest& request, QTcpSocket* socket, const QString& path);

    std::optional<Fault> takeFault(const QString& operation, QString* text);
    int delayFor(const QString& operation) const;

    // One operation as its handler sees it: the caller proven by name and password
    // (account null when that failed).
    struct Call
    {
        QString operation;
        const QVariantMap& p;
        QString user;
        Account* account;

        QString text(const QString& name) const { return p.value(name).toString(); }
    };

    QVariant run(const QString& serviceKey, const QString& operation, const QVariantMap& p);
    QVariant smsSend(const Call& c);
    QVariant smsBalance(const Call& c);
    QVariant smsChangePassword(const Call& c);
    QVariant smsReceived(const Call& c);
    QVariant teleSend(const Call& c);
    QVariant teleTaskSearch(const Call& c);
    QVariant teleRecordings(const Call& c);
    QVariant teleBalance(const Call& c);
    QVariant teleChangePassword(const Call& c);
    QVariant teleUpload(const Call& c);
    QVariant teleCallOrConference(const Call& c);
    QVariant teleSmsReceive(const Call& c);
    QVariant teleFees(const Call& c);
    QVariant teleStateSearch(const Call& c);
    Account* authenticated(const QString& service, const QString& user, const QString& digest);
    QString newId(const QString& prefix);
    void addFee(Account& account, const QString& caller, const QString& called, int flag, int fee);

    QJsonObject stateLocked() const;
    QJsonArray requestsJson() const;

    mutable QMutex m_mutex;
    QMap<QString, Account> m_accounts; // "service/user"
    QMap<QString, Task> m_tasks;
    QMap<QString, qint64> m_uploads; // reference -> size
    QStringList m_uploadTypes;
    struct Sent
    {
        QString service;
        QString user;
        QString phone;
        QString content;
        QString starttime;
    };
    QList<Sent> m_sent;
    int m_smsPrice = 10;
    int m_telePrice = 10;
    int m_hangupAfterPolls = 3;
    int m_nextId = 1;
    bool m_tls = false;
    QHash<QString, QVariant> m_forced;
    QHash<QString, int> m_delays;
    QHash<QString, FaultPlan> m_faults;
    QHash<QString, QPair<int, QByteArray>> m_rawReplies;
    QList<RecordedRequest> m_requests;
};
