/*
 * Tests the SOAP client layer of SmsService, TeleService, SoapClient and HttpTransport against the
 * in-process gateway simulator. requestOfEveryOperation checks the exact envelope each operation
 * sends, read independently with QXmlStreamReader. replyOfEveryResultType feeds canned replies and
 * checks that each result type is decoded field by field. Later tests cover each operation's
 * behaviour on the simulator, endpoint discovery from the WSDL, the error kind for each transport
 * or parse failure, array size limits and TLS certificate checks. init resets the simulator to two
 * accounts with password "secret" before each test, and cleanup resets AppConfig, which one test
 * loads.
 */
#include "SimulatorThread.h"
#include "TestHome.h"
#include "core/AppConfig.h"
#include "net/PasswordDigest.h"
#include "net/SmsService.h"
#include "net/SoapError.h"
#include "net/SoapRecord.h"
#include "net/TeleService.h"
#include "util/IniFile.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QXmlStreamReader>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The operation element of a recorded request as "name=value" lines, nested elements
// as "name=[child;child]"; read without our own XML code so both sides are checked.
struct ParsedRequest
{
    // Namespace of the root element, expected to be the SOAP 1.1 envelope namespace.
    QString envelopeNs;
    // Local name of the third start element, taken as the operation element.
    QString operation;
    QString operationNs;
    // One flattened entry per direct child of the operation, in document order.
    QStringList params;
};

// Reads from the current start element to its own end element. A leaf becomes "name=text" and an
// element with children becomes "name=[child;child]", recursing into each child. For example, an
// arrPhone holding two string elements gives "arrPhone=[string=1;string=2]". Each recursive call
// consumes its child's end element, so the loop only stops at this element's own end. Text mixed
// in between children is dropped.
QString flatten(QXmlStreamReader& r)
{
    const QString name = r.name().toString();
    QString text;
    QStringList children;
    while (r.readNext() != QXmlStreamReader::EndElement || r.name() != name) {
        if (r.isStartElement())
            children.append(flatten(r));
        else if (r.isCharacters())
            text += r.text();
        // On a read error readNext never reaches an EndElement again, so without this break the
        // loop would never end.
        if (r.hasError())
            break;
    }
    if (children.isEmpty())
        return name + u'=' + text;
    return name + u"=["_s + children.join(u';') + u']';
}

// Depth only counts start elements and never goes down. The third one is therefore taken as the
// operation: Envelope, Body, then the operation element. This holds for an envelope that has no
// Header.
ParsedRequest parseRequest(const QByteArray& body)
{
    ParsedRequest parsed;
    QXmlStreamReader r(body);
    int depth = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        ++depth;
        if (depth == 1) {
            parsed.envelopeNs = r.namespaceUri().toString();
        } else if (depth == 3) {
            parsed.operation = r.name().toString();
            parsed.operationNs = r.namespaceUri().toString();
            // Each readNextStartElement moves to the next parameter. flatten leaves the reader on
            // that parameter's end element, and the loop ends at the operation's end element.
            while (r.readNextStartElement())
                parsed.params.append(flatten(r));
            break;
        }
    }
    return parsed;
}

} // namespace

class TestSoapClient : public QObject
{
    Q_OBJECT

private:
    SimulatorThread m_sim;
    // Digest of "secret", the password init gives both simulator accounts.
    QString m_digest = PasswordDigest::of(u"secret"_s);

    GatewaySimulator& sim() { return m_sim.simulator(); }
    QString smsWsdl() const { return m_sim.baseUrl() + u"/smsservice/Service.asmx?WSDL"_s; }
    QString teleWsdl() const { return m_sim.baseUrl() + u"/interface/Service.asmx?WSDL"_s; }
    // WSDL fetches are recorded with service "wsdl" and are left out, so a test sees only its
    // operation calls.
    QList<GatewaySimulator::RecordedRequest> soapRequests()
    {
        QList<GatewaySimulator::RecordedRequest> list;
        for (const auto& r : m_sim.simulator().requests())
            if (r.service != u"wsdl"_s)
                list.append(r);
        return list;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_sim.start() != 0); }
    void init()
    {
        // Every test starts from the same two accounts: sms/demo with 1575 and tele/tdemo with
        // 1050 hundredths.
        sim().reset();
        sim().addAccount(u"sms"_s, u"demo"_s, u"secret"_s, 1575);
        sim().addAccount(u"tele"_s, u"tdemo"_s, u"secret"_s, 1050);
    }
    // Resets the configuration that emptyAddressUsesDefaultPaths loads, so later tests do not pick
    // up its default host.
    void cleanup() { AppConfig::current().reset(); }

    void requestOfEveryOperation_data();
    void requestOfEveryOperation();
    void replyOfEveryResultType_data();
    void replyOfEveryResultType();
    void smsServiceReplies();
    void teleServiceReplies();
    void endpointFromDescription_data();
    void endpointFromDescription();
    void descriptionFetchedOnceAndEndpointUsed();
    void addressWithoutDescriptionIsTheEndpoint();
    void emptyAddressUsesDefaultPaths();
    void failedDescriptionIsFetchedAgain();
    void failuresBecomeErrors_data();
    void failuresBecomeErrors();
    void refusedConnectionIsTransportError();
    void missingResultIsAnErrorForNumbers();
    void arrayLimits_data();
    void arrayLimits();
    void httpsChecksCertificates();
};

using Call = std::function<void(const SmsService&, const TeleService&)>;
// A Call makes one request on either proxy. Registering it lets a lambda be stored in a QTest data
// column.
Q_DECLARE_METATYPE(Call)

void TestSoapClient::requestOfEveryOperation_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("params");

    const QString smsPath = u"/smsservice/Service.asmx"_s;
    const QString telePath = u"/interface/Service.asmx"_s;
    QTest::newRow("SmsSend") << Call([](const SmsService& s, const TeleService&) {
        // The text holds markup characters, so the parsed value coming back unchanged shows the
        // client escaped it.
        s.SmsSend(u"demo"_s, u"d1"_s, u"2026-12-01 08:00:00"_s, u"您好 <&>"_s, {u"13900000000"_s});
    }) << smsPath << u"SmsSend"_s
                             << QStringList{u"UserName=demo"_s, u"Pwd=d1"_s,
                                            u"Starttime=2026-12-01 08:00:00"_s, u"SmsContent=您好 <&>"_s,
                                            u"ToPhoneList=[string=13900000000]"_s};
    QTest::newRow("GetBalance") << Call(
            [](const SmsService& s, const TeleService&) { s.GetBalance(u"demo"_s, u"d1"_s); })
                                << smsPath << u"GetBalance"_s << QStringList{u"UserName=demo"_s, u"Pwd=d1"_s};
    QTest::newRow("ChangePassword") << Call([](const SmsService& s, const TeleService&) {
        s.ChangePassword(u"demo"_s, u"o"_s, u"n"_s);
    }) << smsPath << u"ChangePassword"_s
                                    << QStringList{u"UserName=demo"_s, u"oldPwd=o"_s, u"newPwd=n"_s};
    QTest::newRow("GetRecvSMS") << Call(
            [](const SmsService& s, const TeleService&) { s.GetRecvSMS(u"demo"_s, u"d1"_s); })
                                << smsPath << u"GetRecvSMS"_s << QStringList{u"UserName=demo"_s, u"Pwd=d1"_s};
    QTest::newRow("FaxSend") << Call([](const SmsService&, const TeleService& t) {
        // FaxSend takes fourteen arguments. The expected list maps each, in order, to its wire
        // name, including two arrays and the two ints phonenum and perTime.
        t.FaxSend(u"u"_s, u"p"_s, u"m"_s, u"s"_s, u"e"_s, {u"f1"_s, u"f2"_s}, {u"010"_s}, u"a"_s, u"hf"_s,
                  u"ht"_s, u"hs"_s, 2, 3, u"c"_s);
    }) << telePath << u"FaxSend"_s
                             << QStringList{u"userAccount=u"_s,
                                            u"Pwd=p"_s,
                                            u"msgid=m"_s,
                                            u"Starttime=s"_s,
                                            u"EndTime=e"_s,
                                            u"arrContent=[string=f1;string=f2]"_s,
                                            u"arrPhone=[string=010]"_s,
                                            u"Area_c=a"_s,
                                            u"hfrom=hf"_s,
                                            u"hto=ht"_s,
                                            u"hsubject=hs"_s,
                                            u"phonenum=2"_s,
                                            u"perTime=3"_s,
                                            u"Callingid=c"_s};
    QTest::newRow("tele SmsSend") << Call([](const SmsService&, const TeleService& t) {
        // In the tele SmsSend, arrContent is a single string despite its name, while arrPhone and
        // Hfrom are arrays.
        t.SmsSend(u"u"_s, u"p"_s, u"s"_s, u"e"_s, u"text"_s, {u"1"_s, u"2"_s}, {u"h"_s}, u"m"_s);
    }) << telePath << u"SmsSend"_s << QStringList{u"userAccount=u"_s,    u"Pwd=p"_s,
                                                  u"Starttime=s"_s,      u"EndTime=e"_s,
                                                  u"arrContent=text"_s,  u"arrPhone=[string=1;string=2]"_s,
                                                  u"Hfrom=[string=h]"_s, u"msgid=m"_s};
    QTest::newRow("VoiceSend") << Call([](const SmsService&, const TeleService& t) {
        // The content pair {1, "c"} becomes one MsgContentData record with arrtype and content.
        // The bools go out as the words true and false.
        t.VoiceSend(u"u"_s, u"p"_s, u"m"_s, u"s"_s, u"e"_s, {{1, u"c"_s}}, {u"1"_s}, u"a"_s, u"ci"_s, 5, true,
                    false, u"h"_s, true);
    }) << telePath << u"VoiceSend"_s
                               << QStringList{u"userAccount=u"_s,
                                              u"Pwd=p"_s,
                                              u"Msgid=m"_s,
                                              u"Starttime=s"_s,
                                              u"EndTime=e"_s,
                                              u"arrContent=[MsgContentData=[arrtype=1;content=c]]"_s,
                                              u"arrPhone=[string=1]"_s,
                                              u"Area_c=a"_s,
                                              u"Callingid=ci"_s,
                                              u"PerTime=5"_s,
                                              u"isRelisten=true"_s,
                                              u"Ishotvoice=false"_s,
                                              u"Hotphone=h"_s,
                                              u"Isrecord=true"_s};
    QTest::newRow("clientLogSearch") << Call([](const SmsService&, const TeleService& t) {
        // A negative int parameter goes out as its decimal text, here result=-2.
        t.clientLogSearch(u"u"_s, u"p"_s, u"m"_s, u"mo"_s, u"s"_s, u"e"_s, u"st"_s, 1, -2);
    }) << telePath << u"clientLogSearch"_s
                                     << QStringList{u"userAccount=u"_s,  u"Pwd=p"_s,       u"Msgid=m"_s,
                                                    u"Mobile=mo"_s,      u"Starttime=s"_s, u"Endtime=e"_s,
                                                    u"servicetype=st"_s, u"ischarge=1"_s,  u"result=-2"_s};
    QTest::newRow("getRecordMsg") << Call([](const SmsService&, const TeleService& t) {
        t.getRecordMsg(u"u"_s, u"p"_s, u"s"_s, u"e"_s);
    }) << telePath << u"getRecordMsg"_s
                                  << QStringList{u"userAccount=u"_s, u"Pwd=p"_s, u"StartTime=s"_s,
                                                 u"EndTime=e"_s};
    QTest::newRow("clientMsgidSearch") << Call([](const SmsService&, const TeleService& t) {
        t.clientMsgidSearch(u"u"_s, u"p"_s, u"m"_s);
    }) << telePath << u"clientMsgidSearch"_s
                                       << QStringList{u"userAccount=u"_s, u"Pwd=p"_s, u"Msgid=m"_s};
    QTest::newRow("getUserAccountBalance")
            << Call([](const SmsService&, const TeleService& t) { t.getUserAccountBalance(u"u"_s, u"p"_s); })
            << telePath << u"getUserAccountBalance"_s << QStringList{u"userAccount=u"_s, u"Pwd=p"_s};
    QTest::newRow("UserModiPwd") << Call([](const SmsService&, const TeleService& t) {
        t.UserModiPwd(u"u"_s, u"o"_s, u"n"_s);
    }) << telePath << u"UserModiPwd"_s
                                 << QStringList{u"userAccount=u"_s, u"OrgPwd=o"_s, u"DstPwd=n"_s};
    QTest::newRow("UploadFile") << Call([](const SmsService&, const TeleService& t) {
        // Binary content is sent as base64 text, so the three raw bytes, including a zero byte and
        // 0xff, arrive as the four characters AAH/.
        t.UploadFile(u"u"_s, u"p"_s, QByteArray("\x00\x01\xff", 3), u".doc"_s, 2);
    }) << telePath << u"UploadFile"_s
                                << QStringList{u"userAccount=u"_s, u"Pwd=p"_s, u"fs=AAH/"_s, u"ext=.doc"_s,
                                               u"service_type=2"_s};
    QTest::newRow("CallTelephone") << Call([](const SmsService&, const TeleService& t) {
        // CallTelephone's parameters are called number, caller number, account and password, in
        // that order. The account goes out as Circle.
        t.CallTelephone(u"called"_s, u"caller"_s, u"acct"_s, u"p"_s);
    }) << telePath << u"CallTelephone"_s
                                   << QStringList{u"calledid=called"_s, u"callerid=caller"_s,
                                                  u"Circle=acct"_s, u"Pwd=p"_s};
    QTest::newRow("AddConfMeeting") << Call([](const SmsService&, const TeleService& t) {
        t.AddConfMeeting(u"u"_s, u"p"_s, u"host"_s, {u"1"_s, u"2"_s});
    }) << telePath << u"AddConfMeeting"_s
                                    << QStringList{u"userAccount=u"_s, u"Pwd=p"_s, u"callerid=host"_s,
                                                   u"arrPhone=[string=1;string=2]"_s};
    // SMSreceive has no account or password parameters: it sends only the mobile, message, gw and
    // spnumber.
    QTest::newRow("SMSreceive sends message")
            << Call([](const SmsService&, const TeleService& t) {
                   t.SMSreceive(u"139"_s, u"hi"_s, u"gw"_s, u"sp"_s);
               })
            << telePath << u"SMSreceive"_s
            << QStringList{u"mobile=139"_s, u"message=hi"_s, u"gw=gw"_s, u"spnumber=sp"_s};
    QTest::newRow("clientFeeRecordSearch") << Call([](const SmsService&, const TeleService& t) {
        t.clientFeeRecordSearch(u"u"_s, u"p"_s, u"2026-12-01"_s, u"2026-12-04"_s, u"0"_s);
    }) << telePath << u"clientFeeRecordSearch"_s
                                           << QStringList{u"userAccount=u"_s, u"Pwd=p"_s,
                                                          u"Starttime=2026-12-01"_s, u"Endtime=2026-12-04"_s,
                                                          u"Msg_FlagID=0"_s};
    QTest::newRow("CallPhoneStateSearch") << Call([](const SmsService&, const TeleService& t) {
        t.CallPhoneStateSearch(u"acct"_s, u"p"_s, u"T1"_s);
    }) << telePath << u"CallPhoneStateSearch"_s
                                          << QStringList{u"Circle=acct"_s, u"Pwd=p"_s, u"CallTaskID=T1"_s};
    QTest::newRow("ConfStateSearch") << Call([](const SmsService&, const TeleService& t) {
        t.ConfStateSearch(u"acct"_s, u"p"_s, u"C1"_s);
    }) << telePath << u"ConfStateSearch"_s
                                     << QStringList{u"Circle=acct"_s, u"Pwd=p"_s, u"ConfTaskID=C1"_s};
}

void TestSoapClient::requestOfEveryOperation()
{
    QFETCH(Call, call);
    QFETCH(QString, path);
    QFETCH(QString, operation);
    QFETCH(QStringList, params);

    const auto sms = SmsService::create(true, smsWsdl());
    const auto tele = TeleService::create(true, teleWsdl());
    // Both proxies are built from their WSDL addresses, and the row's lambda makes exactly one
    // operation call.
    call(*sms, *tele);

    const auto requests = soapRequests();
    // Exactly one operation request reached the simulator, so each call is one POST after the WSDL
    // fetch.
    QCOMPARE(requests.size(), 1);
    const auto& r = requests.first();
    QCOMPARE(r.path, path);
    // SOAPAction is the tempuri namespace followed by the operation name, in double quotes.
    QCOMPARE(r.header("SOAPAction"), "\"http://tempuri.org/" + operation.toUtf8() + '"');
    QCOMPARE(r.header("Content-Type"), QByteArray("text/xml; charset=utf-8"));
    // The body must open with the UTF-8 XML declaration, matching the charset in Content-Type.
    QVERIFY(r.body.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    const ParsedRequest parsed = parseRequest(r.body);
    QCOMPARE(parsed.envelopeNs, u"http://schemas.xmlsoap.org/soap/envelope/"_s);
    QCOMPARE(parsed.operation, operation);
    QCOMPARE(parsed.operationNs, u"http://tempuri.org/"_s);
    // Names, order, nesting and values must all match the expected list.
    QCOMPARE(parsed.params, params);

    // The simulator read every parameter under the same name (its description agrees).
    QStringList names;
    // Each name is the text before the first '=', and the names are sorted to match the order of
    // r.params.keys() in the comparison below.
    for (const QString& param : params)
        names.append(param.section(u'=', 0, 0));
    names.sort();
    QCOMPARE(r.params.keys(), names);
}

using Read = std::function<QString(const SmsService&, const TeleService&)>;
// A Read calls one operation and renders its result as text, so rows of any result type can share
// one column.
Q_DECLARE_METATYPE(Read)

namespace {

// Record fields as "a|b|c", records of an array separated by ";".
QString joined(const QStringList& fields)
{
    // Joins the fields of one record with '|'.
    return fields.join(u'|');
}

// Renders a list as records joined by ';'. For example, records {f1,m1,t1} and {f2,m2,t2} give
// "f1|m1|t1;f2|m2|t2".
template <typename T, typename F>
QString each(const QList<T>& items, F fields)
{
    QStringList rows;
    for (const T& item : items)
        rows.append(joined(fields(item)));
    return rows.join(u';');
}

QString n(qint64 value)
{
    // Decimal text of a number, so ints and 64-bit values compare as strings.
    return QString::number(value);
}

} // namespace

void TestSoapClient::replyOfEveryResultType_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<Read>("read");
    QTest::addColumn<QString>("expected");

    // Every field holds a value of its own, so a field read under another's name shows.
    QTest::newRow("GetBalance int") << u"GetBalance"_s << QByteArray(" 1575 ")
                                    << Read([](const SmsService& s, const TeleService&) {
                                           return n(s.GetBalance({}, {}));
                                       })
                                    << u"1575"_s;
    // The second record lists its fields in another order, so fields must be read by element name,
    // not by position. The escaped &amp; &lt; &gt; must come back as & < >.
    QTest::newRow("GetRecvSMS ArrayOfStRecvSms")
            << u"GetRecvSMS"_s
            << QByteArray("<stRecvSms><fromtel>f1</fromtel><smsmsg>m1 &amp; &lt;x&gt;</smsmsg>"
                          "<recvtime>t1</recvtime></stRecvSms>"
                          "<stRecvSms><recvtime>t2</recvtime><smsmsg>m2</smsmsg><fromtel>f2</fromtel></"
                          "stRecvSms>")
            << Read([](const SmsService& s, const TeleService&) {
                   return each(s.GetRecvSMS({}, {}), [](const stRecvSms& m) {
                       return QStringList{m.fromtel, m.smsmsg, m.recvtime};
                   });
               })
            << u"f1|m1 & <x>|t1;f2|m2|t2"_s;
    QTest::newRow("FaxSend SendResult")
            << u"FaxSend"_s << QByteArray("<Result>506</Result><SysMsgID>FAX9</SysMsgID>")
            << Read([](const SmsService&, const TeleService& t) {
                   const SendResult r = t.FaxSend({}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, 0, 0, {});
                   return joined({n(r.Result), r.SysMsgID});
               })
            << u"506|FAX9"_s;
    // Strings and ints are mixed in one record, each with a value of its own, so swapped or
    // misread fields show up in the joined text.
    QTest::newRow("clientLogSearch ArrayOfReturnvalue")
            << u"clientLogSearch"_s
            << QByteArray("<returnvalue><MsgID>a</MsgID><Mobile>b</Mobile><CallingID>c</CallingID>"
                          "<Starttime>d</Starttime><phonenum>5</phonenum><Digits>6</Digits><error>7</error>"
                          "<Result>e</Result><Charge>f</Charge></returnvalue>")
            << Read([](const SmsService&, const TeleService& t) {
                   return each(t.clientLogSearch({}, {}, {}, {}, {}, {}, {}, 0, 0), [](const returnvalue& r) {
                       return QStringList{r.MsgID,     r.Mobile,   r.CallingID, r.Starttime, n(r.phonenum),
                                          n(r.Digits), n(r.error), r.Result,    r.Charge};
                   });
               })
            << u"a|b|c|d|5|6|7|e|f"_s;
    // The second record has only TeleNo, so its missing fields read as empty, giving "d||".
    QTest::newRow("getRecordMsg ArrayOfUser_Record_Data")
            << u"getRecordMsg"_s
            << QByteArray("<User_Record_Data><TeleNo>a</TeleNo><Starttime>b</Starttime><Filename>c</Filename>"
                          "</User_Record_Data><User_Record_Data><TeleNo>d</TeleNo></User_Record_Data>")
            << Read([](const SmsService&, const TeleService& t) {
                   return each(t.getRecordMsg({}, {}, {}, {}), [](const User_Record_Data& r) {
                       return QStringList{r.TeleNo, r.Starttime, r.Filename};
                   });
               })
            << u"a|b|c;d||"_s;
    QTest::newRow("clientMsgidSearch ArrayOfMsgidSearch")
            << u"clientMsgidSearch"_s
            << QByteArray("<MsgidSearch><Mobile>a</Mobile><Starttime>b</Starttime><phonenum>3</phonenum>"
                          "<Result>4</Result></MsgidSearch>")
            << Read([](const SmsService&, const TeleService& t) {
                   return each(t.clientMsgidSearch({}, {}, {}), [](const MsgidSearch& r) {
                       return QStringList{r.Mobile, r.Starttime, n(r.phonenum), n(r.Result)};
                   });
               })
            << u"a|b|3|4"_s;
    // feecode is read as text and returnvalue as an int.
    QTest::newRow("getUserAccountBalance ClientBalance")
            << u"getUserAccountBalance"_s
            << QByteArray("<feecode>1050</feecode><returnvalue>501</returnvalue>")
            << Read([](const SmsService&, const TeleService& t) {
                   const ClientBalance b = t.getUserAccountBalance({}, {});
                   return joined({b.feecode, n(b.returnvalue)});
               })
            << u"1050|501"_s;
    // UserModiPwd's result is a string even though it carries a code.
    QTest::newRow("UserModiPwd string")
            << u"UserModiPwd"_s << QByteArray("502")
            << Read([](const SmsService&, const TeleService& t) { return t.UserModiPwd({}, {}, {}); })
            << u"502"_s;
    QTest::newRow("UploadFile string")
            << u"UploadFile"_s << QByteArray("文件格式不对")
            << Read([](const SmsService&, const TeleService& t) { return t.UploadFile({}, {}, {}, {}, 2); })
            << u"文件格式不对"_s;
    QTest::newRow("CallTelephone CallResult")
            << u"CallTelephone"_s << QByteArray("<Result>0</Result><CallTaskID>CALL7</CallTaskID>")
            << Read([](const SmsService&, const TeleService& t) {
                   const CallResult r = t.CallTelephone({}, {}, {}, {});
                   return joined({n(r.Result), r.CallTaskID});
               })
            << u"0|CALL7"_s;
    QTest::newRow("AddConfMeeting ConfResult")
            << u"AddConfMeeting"_s << QByteArray("<Result>505</Result><ConfTaskID>CONF8</ConfTaskID>")
            << Read([](const SmsService&, const TeleService& t) {
                   const ConfResult r = t.AddConfMeeting({}, {}, {}, {});
                   return joined({n(r.Result), r.ConfTaskID});
               })
            << u"505|CONF8"_s;
    // A negative int result must keep its sign.
    QTest::newRow("SMSreceive int") << u"SMSreceive"_s << QByteArray("-3")
                                    << Read([](const SmsService&, const TeleService& t) {
                                           return n(t.SMSreceive({}, {}, {}, {}));
                                       })
                                    << u"-3"_s;
    QTest::newRow("clientFeeRecordSearch ArrayOfReturnFeeRecord")
            << u"clientFeeRecordSearch"_s
            << QByteArray("<returnFeeRecord><CallerID>a</CallerID><CalledID>b</CalledID><RecTime>c</RecTime>"
                          "<HoldTime>4</HoldTime><FeeCode>5</FeeCode><fl>6</fl><Flag_ID>7</Flag_ID>"
                          "<Result>8</Result></returnFeeRecord>")
            << Read([](const SmsService&, const TeleService& t) {
                   return each(t.clientFeeRecordSearch({}, {}, {}, {}, {}), [](const returnFeeRecord& r) {
                       return QStringList{r.CallerID,   r.CalledID, r.RecTime,    n(r.HoldTime),
                                          n(r.FeeCode), n(r.fl),    n(r.Flag_ID), n(r.Result)};
                   });
               })
            << u"a|b|c|4|5|6|7|8"_s;
    QTest::newRow("CallPhoneStateSearch ArrayOfCallStateResult")
            << u"CallPhoneStateSearch"_s
            << QByteArray("<CallStateResult><CallPhone>a</CallPhone><CallTime>b</CallTime><Result>2</Result>"
                          "</CallStateResult>")
            << Read([](const SmsService&, const TeleService& t) {
                   return each(t.CallPhoneStateSearch({}, {}, {}), [](const CallStateResult& r) {
                       return QStringList{r.CallPhone, r.CallTime, n(r.Result)};
                   });
               })
            << u"a|b|2"_s;
    QTest::newRow("ConfStateSearch ArrayOfConfStateResult")
            << u"ConfStateSearch"_s
            << QByteArray("<ConfStateResult><CallPhone>a</CallPhone><CallTime>b</CallTime><Result>3</Result>"
                          "</ConfStateResult><ConfStateResult><CallPhone>c</CallPhone><CallTime>d</CallTime>"
                          "<Result>1</Result></ConfStateResult>")
            << Read([](const SmsService&, const TeleService& t) {
                   return each(t.ConfStateSearch({}, {}, {}), [](const ConfStateResult& r) {
                       return QStringList{r.CallPhone, r.CallTime, n(r.Result)};
                   });
               })
            << u"a|b|3;c|d|1"_s;
    // A non-number in an int field of a record must throw BadNumber rather than read as 0. The
    // Read never gets to return the record count.
    QTest::newRow("int field of a record not a number")
            << u"ConfStateSearch"_s
            << QByteArray("<ConfStateResult><CallPhone>a</CallPhone><CallTime>b</CallTime><Result>x</Result>"
                          "</ConfStateResult>")
            << Read([](const SmsService&, const TeleService& t) {
                   return n(t.ConfStateSearch({}, {}, {}).size());
               })
            << u"BadNumber"_s;
    // A null QByteArray means no result element at all. For a record result that is MalformedXml,
    // unlike a missing array, which reads as empty.
    QTest::newRow("record result missing")
            << u"CallTelephone"_s << QByteArray() << Read([](const SmsService&, const TeleService& t) {
                   return t.CallTelephone({}, {}, {}, {}).CallTaskID;
               })
            << u"MalformedXml"_s;
}

void TestSoapClient::replyOfEveryResultType()
{
    QFETCH(QString, operation);
    QFETCH(QByteArray, result);
    QFETCH(Read, read);
    QFETCH(QString, expected);

    const QByteArray op = operation.toUtf8();
    // isNull, not isEmpty, separates a missing result element from an empty one. Only a null
    // result leaves the element out.
    const QByteArray resultElement =
            result.isNull() ? QByteArray() : "<" + op + "Result>" + result + "</" + op + "Result>";
    // The simulator answers this operation with exactly this envelope and status 200, wrapping the
    // row's result in <opResult> inside <opResponse>.
    sim().setRawReply(
            operation, 200,
            R"(<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body><)"
                    + op + R"(Response xmlns="http://tempuri.org/">)" + resultElement + "</" + op
                    + "Response></soap:Body></soap:Envelope>");
    const auto sms = SmsService::create(true, smsWsdl());
    const auto tele = TeleService::create(true, teleWsdl());
    QString got;
    try {
        got = read(*sms, *tele);
    } catch (const SoapError& e) {
        // Errors of the two kinds that rows expect by name become those names. Any other error is
        // compared by its message and so fails the row.
        got = e.kind() == SoapError::Kind::BadNumber      ? u"BadNumber"_s
              : e.kind() == SoapError::Kind::MalformedXml ? u"MalformedXml"_s
                                                          : e.message();
    }
    QCOMPARE(got, expected);
}

void TestSoapClient::smsServiceReplies()
{
    // Two messages are queued for demo, the first with markup characters, to be read back in
    // order.
    sim().queueIncoming(u"demo"_s, u"13800138000"_s, u"收到，谢谢 & <好>"_s, u"2026-12-01 10:00:00"_s);
    sim().queueIncoming(u"demo"_s, u"13800138001"_s, u"second"_s, u"2026-12-01 10:05:00"_s);
    const auto sms = SmsService::create(true, smsWsdl());

    QCOMPARE(sms->GetBalance(u"demo"_s, m_digest), 1575);
    // A successful send returns 0 and charges 10 hundredths, so the balance goes from 1575 to
    // 1565. A wrong password returns 1.
    QCOMPARE(sms->SmsSend(u"demo"_s, m_digest, QString(), u"hello"_s, {u"13900000000"_s}), 0);
    QCOMPARE(sms->GetBalance(u"demo"_s, m_digest), 1565);
    QCOMPARE(sms->SmsSend(u"demo"_s, u"wrong"_s, QString(), u"hello"_s, {u"13900000000"_s}), 1);
    // forceResult makes the next SmsSend answer -1 whatever the input, which the client must pass
    // through unchanged.
    sim().forceResult(u"SmsSend"_s, -1);
    QCOMPARE(sms->SmsSend(u"demo"_s, m_digest, QString(), u"hello"_s, {u"13900000000"_s}), -1);

    const ArrayOfStRecvSms messages = sms->GetRecvSMS(u"demo"_s, m_digest);
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages[0].fromtel, u"13800138000"_s);
    QCOMPARE(messages[0].smsmsg, u"收到，谢谢 & <好>"_s);
    QCOMPARE(messages[0].recvtime, u"2026-12-01 10:00:00"_s);
    QCOMPARE(messages[1].fromtel, u"13800138001"_s);
    // Messages are handed out once: a second GetRecvSMS right after is empty.
    QVERIFY(sms->GetRecvSMS(u"demo"_s, m_digest).isEmpty());

    const QString next = PasswordDigest::of(u"new"_s);
    // ChangePassword needs the current digest. A wrong old digest returns 1, the right one returns
    // 0, and the simulator then holds the new digest.
    QCOMPARE(sms->ChangePassword(u"demo"_s, PasswordDigest::of(u"bad"_s), next), 1);
    QCOMPARE(sms->ChangePassword(u"demo"_s, m_digest, next), 0);
    QCOMPARE(sim().passwordDigest(u"sms"_s, u"demo"_s), next);
}

void TestSoapClient::teleServiceReplies()
{
    QString error;
    // Loads a tele account with one recording and one fee record, replacing the accounts set up by
    // init.
    QVERIFY2(sim().loadState(QJsonDocument::fromJson(R"({"accounts":[{"service":"tele","user":"tdemo",
        "password":"secret","balance":1050,"recordings":[{"TeleNo":"010","Starttime":"2026-12-01","Filename":"r.wav"}],
        "fees":[{"CallerID":"1","CalledID":"2","RecTime":"2026-12-02 09:00:00","HoldTime":61,"FeeCode":125,
        "fl":12,"Flag_ID":5,"Result":0}]}]})")
                                     .object(),
                             &error),
             qPrintable(error));
    const auto tele = TeleService::create(true, teleWsdl());
    const QString u = u"tdemo"_s;

    const ClientBalance balance = tele->getUserAccountBalance(u, m_digest);
    // The balance comes back as text in feecode ("1050"), with returnvalue 0. A wrong password
    // gives 501.
    QCOMPARE(balance.feecode, u"1050"_s);
    QCOMPARE(balance.returnvalue, 0);
    QCOMPARE(tele->getUserAccountBalance(u, u"x"_s).returnvalue, 501);

    // An .exe upload is refused with the text from TeleService::refusedFileType() instead of a
    // file reference.
    QCOMPARE(tele->UploadFile(u, m_digest, "x", u".exe"_s, 2), TeleService::refusedFileType());
    const QString file = tele->UploadFile(u, m_digest, "fax", u".doc"_s, 2);
    QVERIFY(!file.isEmpty());
    // The reference from the .doc upload lets the fax succeed with a non-empty SysMsgID. A fax
    // naming an unknown file gets 507.
    const SendResult fax = tele->FaxSend(u, m_digest, {}, {}, {}, {file}, {u"0105551234"_s}, {}, {}, {}, {},
                                         1, 0, u"0105550000"_s);
    QCOMPARE(fax.Result, 0);
    QVERIFY(!fax.SysMsgID.isEmpty());
    QCOMPARE(
            tele->FaxSend(u, m_digest, {}, {}, {}, {u"missing"_s}, {u"1"_s}, {}, {}, {}, {}, 1, 0, {}).Result,
            507);

    // The fax's SysMsgID finds one log record and one search record, both for the number it was
    // sent to.
    const ArrayOfReturnvalue log = tele->clientLogSearch(u, m_digest, fax.SysMsgID, {}, {}, {}, {}, 0, 0);
    QCOMPARE(log.size(), 1);
    QCOMPARE(log[0].MsgID, fax.SysMsgID);
    QCOMPARE(log[0].Mobile, u"0105551234"_s);
    QCOMPARE(log[0].phonenum, 1);
    const ArrayOfMsgidSearch search = tele->clientMsgidSearch(u, m_digest, fax.SysMsgID);
    QCOMPARE(search.size(), 1);
    QCOMPARE(search[0].Mobile, u"0105551234"_s);

    const ArrayOfUser_Record_Data records = tele->getRecordMsg(u, m_digest, {}, {});
    QCOMPARE(records.size(), 1);
    QCOMPARE(records[0].Filename, u"r.wav"_s);

    // The first state entry of a call is the caller number, 13900000000, with Result 1; two
    // entries are expected in all.
    const CallResult call = tele->CallTelephone(u"0105551234"_s, u"13900000000"_s, u, m_digest);
    QCOMPARE(call.Result, 0);
    const ArrayOfCallStateResult callState = tele->CallPhoneStateSearch(u, m_digest, call.CallTaskID);
    QCOMPARE(callState.size(), 2);
    QCOMPARE(callState[0].CallPhone, u"13900000000"_s);
    QCOMPARE(callState[0].Result, 1);

    const ConfResult conf = tele->AddConfMeeting(u, m_digest, u"13900000000"_s, {u"1"_s, u"2"_s});
    QCOMPARE(conf.Result, 0);
    // A wrong password on AddConfMeeting gives 501, like getUserAccountBalance.
    QCOMPARE(tele->AddConfMeeting(u, u"bad"_s, u"1"_s, {u"2"_s}).Result, 501);
    ArrayOfConfStateResult confState;
    // The conference is polled three times. After the third poll, three entries are expected, the
    // first with Result 3.
    for (int poll = 0; poll < 3; ++poll)
        confState = tele->ConfStateSearch(u, m_digest, conf.ConfTaskID);
    QCOMPARE(confState.size(), 3);
    QCOMPARE(confState[0].Result, 3);

    const ArrayOfReturnFeeRecord fees =
            tele->clientFeeRecordSearch(u, m_digest, u"2026-12-01"_s, u"2026-12-03"_s, u"0"_s);
    QCOMPARE(fees.size(), 1);
    QCOMPARE(fees[0].HoldTime, 61);
    QCOMPARE(fees[0].FeeCode, 125);
    QCOMPARE(fees[0].fl, 12);
    QCOMPARE(fees[0].Flag_ID, 5);
    QCOMPARE(fees[0].RecTime, u"2026-12-02 09:00:00"_s);

    // The tele SmsSend and VoiceSend each return Result 0 for a valid account.
    QCOMPARE(tele->SmsSend(u, m_digest, {}, {}, u"hi"_s, {u"1"_s}, {}, {}).Result, 0);
    QCOMPARE(tele->VoiceSend(u, m_digest, {}, {}, {}, {{1, u"v"_s}}, {u"1"_s}, {}, {}, 1, false, false, {},
                             false)
                     .Result,
             0);
    // UserModiPwd answers with a code as text: "501" for a wrong old password, "0" on success and
    // "502" when forced.
    QCOMPARE(tele->UserModiPwd(u, u"bad"_s, PasswordDigest::of(u"n"_s)), u"501"_s);
    QCOMPARE(tele->UserModiPwd(u, m_digest, PasswordDigest::of(u"n"_s)), u"0"_s);
    sim().forceResult(u"UserModiPwd"_s, u"502"_s);
    QCOMPARE(tele->UserModiPwd(u, m_digest, PasswordDigest::of(u"n"_s)), u"502"_s);
    // SMSreceive addressed to an unknown SP number returns 1.
    QCOMPARE(tele->SMSreceive(u"139"_s, u"m"_s, u"gw"_s, u"nobody"_s), 1);
}

void TestSoapClient::endpointFromDescription_data()
{
    QTest::addColumn<QByteArray>("wsdl");
    QTest::addColumn<QString>("expected");

    // The shared head declares both the SOAP 1.1 and SOAP 1.2 binding namespaces, so rows can mix
    // both kinds of ports.
    const QByteArray head =
            R"(<?xml version="1.0"?><wsdl:definitions xmlns:wsdl="http://schemas.xmlsoap.org/wsdl/"
        xmlns:soap="http://schemas.xmlsoap.org/wsdl/soap/" xmlns:soap12="http://schemas.xmlsoap.org/wsdl/soap12/">)";
    // The endpoint must come from the named service and, within it, from the SOAP 1.1 port with
    // the given name. The same port name under another service and the soap12 port beside it are
    // both ignored.
    QTest::newRow("named port among others")
            << head + R"(<wsdl:service name="Other"><wsdl:port name="SmsServiceSoap"><soap:address location="http://wrong/"/></wsdl:port></wsdl:service>
           <wsdl:service name="SmsService"><wsdl:port name="SmsServiceSoap12"><soap12:address location="http://soap12/x"/></wsdl:port>
           <wsdl:port name="SmsServiceSoap"><soap:address location="http://right:81/svc.asmx"/></wsdl:port></wsdl:service></wsdl:definitions>)"
            << u"http://right:81/svc.asmx"_s;
    // A relative location keeps the scheme, host and port of the address the WSDL came from and
    // takes its path from the location.
    QTest::newRow("relative location")
            << head + R"(<wsdl:service name="SmsService"><wsdl:port name="SmsServiceSoap"><soap:address location="/svc/Service.asmx"/></wsdl:port></wsdl:service></wsdl:definitions>)"
            << u"https://gw.example:8443/svc/Service.asmx"_s;
    QTest::newRow("no such port")
            << head + R"(<wsdl:service name="SmsService"><wsdl:port name="SmsServiceSoap12"><soap12:address location="http://x/"/></wsdl:port></wsdl:service></wsdl:definitions>)"
            << QString();
    QTest::newRow("not a description") << QByteArray("<html><body>login</body></html>") << QString();
}

void TestSoapClient::endpointFromDescription()
{
    QFETCH(QByteArray, wsdl);
    QFETCH(QString, expected);
    const QUrl from(u"https://gw.example:8443/smsservice/Service.asmx?WSDL"_s);
    // An empty expected value marks a row where endpointFromWsdl must throw SoapError instead of
    // returning a URL.
    if (expected.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(
                SoapError, SoapClient::endpointFromWsdl(wsdl, from, u"SmsService"_s, u"SmsServiceSoap"_s));
        return;
    }
    QCOMPARE(SoapClient::endpointFromWsdl(wsdl, from, u"SmsService"_s, u"SmsServiceSoap"_s), QUrl(expected));
}

void TestSoapClient::descriptionFetchedOnceAndEndpointUsed()
{
    // The WSDL sits at a path other than the tele default, so the endpoint used must come from the
    // description.
    const auto tele = TeleService::create(true, m_sim.baseUrl() + u"/ardelwebservice/service.asmx?WSDL"_s);
    QVERIFY(sim().requests().isEmpty()); // creating the proxy sends nothing
    tele->getUserAccountBalance(u"tdemo"_s, m_digest);
    tele->getUserAccountBalance(u"tdemo"_s, m_digest);
    const auto all = sim().requests();
    // Three requests are expected: the WSDL is fetched once on the first call, then both
    // operations are posted to the endpoint it names.
    QCOMPARE(all.size(), 3);
    QCOMPARE(all[0].service, u"wsdl"_s);
    QCOMPARE(all[1].path, u"/ardelwebservice/service.asmx"_s);
    QCOMPARE(all[2].path, u"/ardelwebservice/service.asmx"_s);
    QCOMPARE(tele->client().endpoint(), QUrl(m_sim.baseUrl() + u"/ardelwebservice/service.asmx"_s));
}

void TestSoapClient::addressWithoutDescriptionIsTheEndpoint()
{
    // false means no WSDL: the address itself is the endpoint, so exactly one request, the
    // operation, is made.
    const auto sms = SmsService::create(false, m_sim.baseUrl() + u"/smsservice/Service.asmx"_s);
    QCOMPARE(sms->GetBalance(u"demo"_s, m_digest), 1575);
    const auto all = sim().requests();
    QCOMPARE(all.size(), 1);
    QCOMPARE(all[0].operation, u"GetBalance"_s);
}

void TestSoapClient::emptyAddressUsesDefaultPaths()
{
    TestHome home;
    // Sets a default host that ends in '/'. A blank or empty address then falls back to that host
    // with fixed paths: /smsservice/Service.asmx for SMS and /ardelwebservice/service.asmx for
    // tele.
    home.writeFile(u"conf.ini"_s, "[network]\ndefaultHost=" + m_sim.baseUrl().toUtf8() + "/\n");
    AppConfig::current().load(IniFile(home.filePath(u"conf.ini"_s)));

    // An address of only blanks counts as empty.
    QCOMPARE(SmsService::create(true, u"  "_s)->GetBalance(u"demo"_s, m_digest), 1575);
    QCOMPARE(TeleService::create(true, QString())->getUserAccountBalance(u"tdemo"_s, m_digest).feecode,
             u"1050"_s);
    // The address is joined without a doubled slash, even though defaultHost ends in '/'. Creating
    // this proxy sends nothing, which is why four requests are counted below.
    QCOMPARE(SmsService::create(false, QString())->client().address(),
             m_sim.baseUrl() + u"/smsservice/Service.asmx"_s);

    const auto all = sim().requests();
    QCOMPARE(all.size(), 4);
    QCOMPARE(all[0].service, u"wsdl"_s);
    QCOMPARE(all[0].path, u"/smsservice/Service.asmx"_s);
    QCOMPARE(all[1].operation, u"GetBalance"_s);
    QCOMPARE(all[2].service, u"wsdl"_s);
    QCOMPARE(all[2].path, u"/ardelwebservice/service.asmx"_s);
    QCOMPARE(all[3].path, u"/ardelwebservice/service.asmx"_s);
}

void TestSoapClient::failedDescriptionIsFetchedAgain()
{
    const auto sms = SmsService::create(true, smsWsdl());
    // Makes the WSDL fetch fail with HTTP 500, so the first call fails with HttpStatus before any
    // operation is sent.
    sim().injectFault(u"WSDL"_s, GatewaySimulator::Fault::Http500);
    try {
        sms->GetBalance(u"demo"_s, m_digest);
        QFAIL("no error");
    } catch (const SoapError& e) {
        QCOMPARE(e.kind(), SoapError::Kind::HttpStatus);
    }
    // The failed description is not kept: the next call fetches it again and gets the balance.
    QCOMPARE(sms->GetBalance(u"demo"_s, m_digest), 1575);
}

using Setup = std::function<void(GatewaySimulator&, HttpTransport&)>;
// A Setup arranges one failure on the simulator and, where needed, on the transport, before the
// call is made.
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(SoapError::Kind)

void TestSoapClient::failuresBecomeErrors_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<SoapError::Kind>("kind");
    QTest::addColumn<QString>("detail");

    using F = GatewaySimulator::Fault;
    QTest::newRow("dropped connection") << Setup([](GatewaySimulator& s, HttpTransport&) {
        s.injectFault(u"GetBalance"_s, F::Drop, -1);
    }) << SoapError::Kind::Dropped << QString();
    // An HTTP 500 page and a 404 with an empty body both map to HttpStatus.
    QTest::newRow("HTTP 500 page") << Setup(
            [](GatewaySimulator& s, HttpTransport&) { s.injectFault(u"GetBalance"_s, F::Http500); })
                                   << SoapError::Kind::HttpStatus << QString();
    QTest::newRow("HTTP 404 empty") << Setup(
            [](GatewaySimulator& s, HttpTransport&) { s.setRawReply(u"GetBalance"_s, 404, {}); })
                                    << SoapError::Kind::HttpStatus << QString();
    QTest::newRow("SOAP fault") << Setup([](GatewaySimulator& s, HttpTransport&) {
        // The fault text must come back as e.detail() and appear in the message.
        s.injectFault(u"GetBalance"_s, F::SoapFault, 1, u"帐户已锁定"_s);
    }) << SoapError::Kind::Fault << u"帐户已锁定"_s;
    QTest::newRow("truncated XML") << Setup(
            [](GatewaySimulator& s, HttpTransport&) { s.injectFault(u"GetBalance"_s, F::Malformed); })
                                   << SoapError::Kind::MalformedXml << QString();
    // Well-formed XML that is not a SOAP envelope, and an envelope holding the wrong response
    // element, are both MalformedXml.
    QTest::newRow("not an envelope") << Setup([](GatewaySimulator& s, HttpTransport&) {
        s.setRawReply(u"GetBalance"_s, 200,
                      "<GetBalanceResponse><GetBalanceResult>1</GetBalanceResult></GetBalanceResponse>");
    }) << SoapError::Kind::MalformedXml
                                     << QString();
    QTest::newRow("wrong response element") << Setup([](GatewaySimulator& s, HttpTransport&) {
        s.setRawReply(
                u"GetBalance"_s, 200,
                R"(<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body><OtherResponse/></s:Body></s:Envelope>)");
    }) << SoapError::Kind::MalformedXml << QString();
    // A DTD with entity declarations must be rejected as Dtd before any entity is expanded.
    QTest::newRow("entity declarations") << Setup([](GatewaySimulator& s, HttpTransport&) {
        s.setRawReply(
                u"GetBalance"_s, 200,
                R"(<?xml version="1.0"?><!DOCTYPE s:Envelope [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;">]>
                      <s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body><GetBalanceResponse xmlns="http://tempuri.org/">
                      <GetBalanceResult>&b;</GetBalanceResult></GetBalanceResponse></s:Body></s:Envelope>)");
    }) << SoapError::Kind::Dtd << QString();
    // This transport's reply limit is 64 KiB and the reply is 200 KiB of blanks, so the error must
    // be TooLarge.
    QTest::newRow("oversized reply") << Setup([](GatewaySimulator& s, HttpTransport& t) {
        t.setMaxReplyBytes(64 * 1024);
        s.setRawReply(u"GetBalance"_s, 200, QByteArray(200 * 1024, ' '));
    }) << SoapError::Kind::TooLarge << QString();
    // The raw text that failed to parse becomes the error detail.
    QTest::newRow("number field not a number") << Setup([](GatewaySimulator& s, HttpTransport&) {
        s.setRawReply(
                u"GetBalance"_s, 200,
                R"(<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body><GetBalanceResponse xmlns="http://tempuri.org/">
                      <GetBalanceResult>12元</GetBalanceResult></GetBalanceResponse></s:Body></s:Envelope>)");
    }) << SoapError::Kind::BadNumber << u"12元"_s;
    // A 300 ms timeout against a 1200 ms delay must give Timeout well before the reply would come.
    QTest::newRow("slow server") << Setup([](GatewaySimulator& s, HttpTransport& t) {
        t.setTimeoutMs(300);
        s.setDelay(u"GetBalance"_s, 1200);
    }) << SoapError::Kind::Timeout
                                 << QString();
}

void TestSoapClient::failuresBecomeErrors()
{
    QFETCH(Setup, setup);
    QFETCH(SoapError::Kind, kind);
    QFETCH(QString, detail);

    // The transport is shared with the proxy so that Setup can change its limits after the proxy
    // is made.
    auto transport = std::make_shared<HttpTransport>();
    const auto sms = SmsService::create(true, smsWsdl(), transport);
    // Fetches the WSDL before the failure is set up, so the fault, the tight timeout or the reply
    // limit hits only GetBalance and not the description fetch.
    sms->client().endpoint();
    setup(sim(), *transport);
    QElapsedTimer timer;
    timer.start();
    try {
        sms->GetBalance(u"demo"_s, m_digest);
        QFAIL("the call did not fail");
    } catch (const SoapError& e) {
        QCOMPARE(e.kind(), kind);
        // Every error must carry a message. When a detail is expected, it must also appear in the
        // message.
        QVERIFY(!e.message().isEmpty());
        if (!detail.isEmpty()) {
            QCOMPARE(e.detail(), detail);
            QVERIFY(e.message().contains(detail));
        }
    }
    // No failure may take a full second, which for the slow-server row shows the call gave up at
    // its timeout.
    QVERIFY(timer.elapsed() < 1000);
    // Restores the simulator and transport defaults. The balance is then retried for up to three
    // seconds to show that the same proxy and transport still work.
    sim().setDelay(u"GetBalance"_s, 0);
    sim().injectFault(u"GetBalance"_s, GatewaySimulator::Fault::None);
    // The proxy keeps working after a failure.
    transport->setTimeoutMs(5000);
    transport->setMaxReplyBytes(HttpTransport::defaultMaxReplyBytes);
    QTRY_COMPARE_WITH_TIMEOUT(sms->GetBalance(u"demo"_s, m_digest), 1575, 3000);
}

void TestSoapClient::refusedConnectionIsTransportError()
{
    // Listening and then closing yields a local port with nothing behind it, so the connection is
    // refused and must be reported as Transport.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    const auto sms =
            SmsService::create(true, u"http://127.0.0.1:%1/smsservice/Service.asmx?WSDL"_s.arg(port));
    try {
        sms->GetBalance(u"demo"_s, m_digest);
        QFAIL("no error");
    } catch (const SoapError& e) {
        QCOMPARE(e.kind(), SoapError::Kind::Transport);
    }
}

void TestSoapClient::missingResultIsAnErrorForNumbers()
{
    // The response element is present but empty. A number result is required, so GetBalance must
    // throw.
    const QByteArray empty = R"(<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body>
        <GetBalanceResponse xmlns="http://tempuri.org/"/></s:Body></s:Envelope>)";
    sim().setRawReply(u"GetBalance"_s, 200, empty);
    const auto sms = SmsService::create(true, smsWsdl());
    QVERIFY_THROWS_EXCEPTION(SoapError, sms->GetBalance(u"demo"_s, m_digest));
    // A missing array is an empty one, as ASMX leaves out a null array.
    sim().setRawReply(u"GetRecvSMS"_s, 200, QByteArray(empty).replace("GetBalance", "GetRecvSMS"));
    QVERIFY(sms->GetRecvSMS(u"demo"_s, m_digest).isEmpty());
}

using Count = std::function<qsizetype(const SmsService&, const TeleService&)>;
// A Count calls one array operation and returns how many records it read.
Q_DECLARE_METATYPE(Count)

void TestSoapClient::arrayLimits_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<qsizetype>("items");
    QTest::addColumn<Count>("count");
    QTest::addColumn<bool>("accepted");

    const Count received = [](const SmsService& s, const TeleService&) {
        return s.GetRecvSMS(u"demo"_s, {}).size();
    };
    const Count fees = [](const SmsService&, const TeleService& t) {
        return t.clientFeeRecordSearch(u"tdemo"_s, {}, {}, {}, {}).size();
    };
    const QByteArray message =
            "<stRecvSms><fromtel>139</fromtel><smsmsg>m</smsmsg><recvtime>t</recvtime></stRecvSms>";
    // GetRecvSMS has its own limit, maxReceivedMessages, while other arrays use
    // defaultSoapArrayMaxItems. A reply exactly at the limit is read, and one more item is
    // refused.
    const qsizetype maxMessages = SmsService::maxReceivedMessages;
    QTest::newRow("messages at the limit") << u"GetRecvSMS"_s << message << maxMessages << received << true;
    QTest::newRow("messages past the limit")
            << u"GetRecvSMS"_s << message << maxMessages + 1 << received << false;
    // A 3.6 MB reply of empty records once became 300 000 empty rows.
    QTest::newRow("a flood of empty messages")
            << u"GetRecvSMS"_s << QByteArray("<stRecvSms/>") << qsizetype(300000) << received << false;
    const QByteArray fee = "<returnFeeRecord><HoldTime>1</HoldTime><FeeCode>2</FeeCode><fl>3</fl>"
                           "<Flag_ID>4</Flag_ID><Result>0</Result></returnFeeRecord>";
    QTest::newRow("other arrays at their limit")
            << u"clientFeeRecordSearch"_s << fee << defaultSoapArrayMaxItems << fees << true;
    QTest::newRow("other arrays past their limit")
            << u"clientFeeRecordSearch"_s << fee << defaultSoapArrayMaxItems + 1 << fees << false;
}

void TestSoapClient::arrayLimits()
{
    QFETCH(QString, operation);
    QFETCH(QByteArray, item);
    QFETCH(qsizetype, items);
    QFETCH(Count, count);
    QFETCH(bool, accepted);

    QByteArray body = R"(<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body><)"
                      + operation.toUtf8() + R"(Response xmlns="http://tempuri.org/"><)" + operation.toUtf8()
                      + "Result>";
    // Room for all items is reserved once, since the flood row appends 300000 items.
    body.reserve(body.size() + item.size() * items + 200);
    for (qsizetype i = 0; i < items; ++i)
        body += item;
    body += "</" + operation.toUtf8() + "Result></" + operation.toUtf8() + "Response></s:Body></s:Envelope>";
    sim().setRawReply(operation, 200, body);

    // Proxies without WSDL, so the only reply read is the operation's raw reply.
    const auto sms = SmsService::create(false, m_sim.baseUrl() + u"/smsservice/Service.asmx"_s);
    const auto tele = TeleService::create(false, m_sim.baseUrl() + u"/interface/Service.asmx"_s);
    try {
        const qsizetype got = count(*sms, *tele);
        // Reaching here on a row that expects refusal means an over-limit array was read.
        QVERIFY2(accepted, "an over-limit array was read");
        QCOMPARE(got, items);
    } catch (const SoapError& e) {
        QVERIFY2(!accepted, qPrintable(e.message()));
        // A refusal must be OverLimit, with the limit text in its message.
        QCOMPARE(e.kind(), SoapError::Kind::OverLimit);
        QVERIFY2(e.message().contains(u"超出限制"_s), qPrintable(e.message()));
    }
}

void TestSoapClient::httpsChecksCertificates()
{
    QTemporaryDir dir;
    QProcess openssl;
    openssl.start(u"openssl"_s,
                  {u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-days"_s, u"2"_s,
                   u"-subj"_s, u"/CN=127.0.0.1"_s, u"-addext"_s, u"subjectAltName=IP:127.0.0.1"_s,
                   u"-keyout"_s, dir.filePath(u"key.pem"_s), u"-out"_s, dir.filePath(u"cert.pem"_s)});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        QSKIP("openssl cannot make a test certificate here");
    QFile certFile(dir.filePath(u"cert.pem"_s));
    QFile keyFile(dir.filePath(u"key.pem"_s));
    QVERIFY(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
    const QSslCertificate certificate(&certFile, QSsl::Pem);
    const QSslKey key(&keyFile, QSsl::Rsa, QSsl::Pem);

    SimulatorThread tls;
    // TLS is switched on before start() so the simulator serves only HTTPS.
    tls.simulator().useTls(certificate, key);
    QVERIFY(tls.start() != 0);
    tls.simulator().addAccount(u"sms"_s, u"demo"_s, u"secret"_s, 1575);
    const QString address = u"https://127.0.0.1:%1/smsservice/Service.asmx?WSDL"_s.arg(tls.port());

    // A certificate nobody vouches for is refused.
    try {
        // The default configuration does not trust this certificate, so the call must fail as
        // Transport. No request is recorded, because nothing gets through without a completed
        // handshake.
        SmsService::create(true, address)->GetBalance(u"demo"_s, m_digest);
        QFAIL("an untrusted certificate was accepted");
    } catch (const SoapError& e) {
        QCOMPARE(e.kind(), SoapError::Kind::Transport);
    }
    QVERIFY(tls.simulator().requests().isEmpty());

    // Trusted, the same server answers over TLS, and the endpoint from its WSDL is https.
    const QSslConfiguration previous = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = previous;
    trusting.addCaCertificate(certificate);
    // The certificate is trusted process-wide through the default configuration. The proxy is made
    // after this and the previous configuration is restored once the thread has finished.
    QSslConfiguration::setDefaultConfiguration(trusting);
    const auto sms = SmsService::create(true, address);
    int balance = 0;
    QString failure;
    // A thread of its own, so no connection left from the refused attempt is reused.
    std::unique_ptr<QThread> thread(QThread::create([&] {
        // Errors are caught inside the thread, since an exception must not escape its function.
        // The message is read after wait() instead.
        try {
            balance = sms->GetBalance(u"demo"_s, m_digest);
        } catch (const SoapError& e) {
            failure = e.message();
        }
    }));
    thread->start();
    thread->wait();
    QSslConfiguration::setDefaultConfiguration(previous);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(balance, 1575);
    // The endpoint taken from the WSDL served over TLS keeps the https scheme.
    QCOMPARE(sms->client().endpoint().scheme(), u"https"_s);
}

QTEST_GUILESS_MAIN(TestSoapClient)
#include "tst_soapclient.moc"
