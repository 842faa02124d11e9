/*
 * Compares this client's answers with those of an independent Python SOAP client, both talking to
 * the same simulator. resetState loads one fixed JSON state before each side runs, so both start
 * from the same accounts. ourAnswers makes a fixed sequence of calls and writes one
 * "operation|field|..." line per answer. The test compares these lines in order with the lines the
 * Python script prints. Two lines are also checked directly, so that both sides being wrong in the
 * same way cannot pass.
 */
#include "SimulatorThread.h"
#include "net/PasswordDigest.h"
#include "net/SmsService.h"
#include "net/TeleService.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

// Our client and an independent SOAP implementation (python3-zeep, which reads the
// simulator's WSDL) must get the same answers from the simulator.
class TestSimulatorZeep : public QObject
{
    Q_OBJECT

private:
    // Started once in initTestCase; a zero from start() fails the whole class.
    SimulatorThread m_sim;

    // Must run before each side because the calls change the simulator. SmsSend charges the
    // balance, GetRecvSMS takes the inbox and the password changes alter the accounts. A load
    // failure fails the test with the loader's error text.
    void resetState()
    {
        QString error;
        // The SMS account has one incoming message whose text contains an ampersand, so XML
        // escaping must round-trip on both sides. The tele account has one fee record.
        const QByteArray state = R"({"accounts":[
            {"service":"sms","user":"demo","password":"secret","balance":1575,
             "incoming":[{"fromtel":"13800138000","smsmsg":"收到 & 谢谢","recvtime":"2026-12-01 10:00:00"}]},
            {"service":"tele","user":"tdemo","password":"secret","balance":1050,
             "fees":[{"CallerID":"0105550000","CalledID":"0105551234","RecTime":"2000-05-01 09:00:00",
                      "HoldTime":61,"FeeCode":125,"fl":12,"Flag_ID":5,"Result":0}]}]})";
        m_sim.simulator().reset();
        QVERIFY2(m_sim.simulator().loadState(QJsonDocument::fromJson(state).object(), &error),
                 qPrintable(error));
    }

    QStringList ourAnswers()
    {
        const QString digest = PasswordDigest::of(u"secret"_s);
        QStringList out;
        // line joins one answer's fields with '|' into an output line, and n writes numbers in
        // decimal so they compare as text with the script's output.
        const auto line = [&](const QStringList& fields) { out.append(fields.join(u'|')); };
        const auto n = [](qint64 v) { return QString::number(v); };

        // true makes the proxy read the WSDL at this address to find its endpoint, as in the
        // client tests.
        const auto sms = SmsService::create(true, m_sim.baseUrl() + u"/smsservice/Service.asmx?WSDL"_s);
        // The balance is read before and after SmsSend, so the charge for the message shows up in
        // the compared lines.
        line({u"GetBalance"_s, n(sms->GetBalance(u"demo"_s, digest))});
        line({u"SmsSend"_s,
              n(sms->SmsSend(u"demo"_s, digest, u"2026-12-01 08:00:00"_s, u"您好"_s, {u"13900000000"_s}))});
        line({u"GetBalance"_s, n(sms->GetBalance(u"demo"_s, digest))});
        for (const stRecvSms& m : sms->GetRecvSMS(u"demo"_s, digest))
            line({u"GetRecvSMS"_s, m.fromtel, m.smsmsg, m.recvtime});
        // A made-up old digest is sent, so the answer line records how the service responds to an
        // old password that is not the account's.
        line({u"ChangePassword"_s,
              n(sms->ChangePassword(u"demo"_s, QString(32, u'0'), PasswordDigest::of(u"new"_s)))});

        const auto tele = TeleService::create(true, m_sim.baseUrl() + u"/interface/Service.asmx?WSDL"_s);
        const ClientBalance b = tele->getUserAccountBalance(u"tdemo"_s, digest);
        line({u"getUserAccountBalance"_s, b.feecode, n(b.returnvalue)});
        // The returned reference is passed to FaxSend. The .exe upload answers with a refusal text
        // instead of a reference, as checked at the end.
        const QString ref = tele->UploadFile(u"tdemo"_s, digest, "fax page", u".doc"_s, 2);
        line({u"UploadFile"_s, ref});
        line({u"UploadFile"_s, tele->UploadFile(u"tdemo"_s, digest, "x", u".exe"_s, 2)});
        const SendResult r = tele->FaxSend(u"tdemo"_s, digest, {}, {}, {}, {ref}, {u"0105551234"_s}, {}, {},
                                           {}, {}, 1, 0, u"0105550000"_s);
        line({u"FaxSend"_s, n(r.Result), r.SysMsgID});
        const CallResult c = tele->CallTelephone(u"0105551234"_s, u"13900000000"_s, u"tdemo"_s, digest);
        line({u"CallTelephone"_s, n(c.Result), c.CallTaskID});
        const ConfResult conf = tele->AddConfMeeting(u"tdemo"_s, digest, u"13900000000"_s, {u"1"_s, u"2"_s});
        line({u"AddConfMeeting"_s, n(conf.Result), conf.ConfTaskID});
        // One line per party of the conference just made, keyed by its task ID.
        for (const ConfStateResult& s : tele->ConfStateSearch(u"tdemo"_s, digest, conf.ConfTaskID))
            line({u"ConfStateSearch"_s, s.CallPhone, n(s.Result)});
        for (const returnFeeRecord& f :
             tele->clientFeeRecordSearch(u"tdemo"_s, digest, u"2000-01-01"_s, u"2000-12-31"_s, u"0"_s))
            line({u"clientFeeRecordSearch"_s, f.CallerID, f.CalledID, f.RecTime, n(f.HoldTime), n(f.FeeCode),
                  n(f.fl), n(f.Flag_ID)});
        line({u"UserModiPwd"_s, tele->UserModiPwd(u"tdemo"_s, QString(32, u'0'), digest)});
        // SMSreceive through the tele service queues a message for the SMS user demo. The second
        // GetRecvSMS then reads it, and only its sender and text are compared.
        line({u"SMSreceive"_s, n(tele->SMSreceive(u"13700000000"_s, u"回复"_s, u"gw"_s, u"demo"_s))});
        for (const stRecvSms& m : sms->GetRecvSMS(u"demo"_s, digest))
            line({u"GetRecvSMS"_s, m.fromtel, m.smsmsg});
        return out;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_sim.start() != 0); }

    void sameAnswersAsZeep()
    {
        resetState();
        QProcess python;
        // The script is found from a source-directory environment variable. A missing script fails
        // the test with its path.
        const QString script = qEnvironmentVariable("VELMORA_SOURCE_DIR") + u"/tests/net/zeep_client.py"_s;
        QVERIFY2(QFile::exists(script), qPrintable(script));
        // Debian's interpreter, which python3-zeep is installed for.
        const QString interpreter =
                QFile::exists(u"/usr/bin/python3"_s) ? u"/usr/bin/python3"_s : u"python3"_s;
        // The script gets the simulator's base URL and has sixty seconds to finish. A non-zero
        // exit fails the test with the script's standard error.
        python.start(interpreter, {script, m_sim.baseUrl()});
        QVERIFY(python.waitForFinished(60000));
        QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
        // Empty lines are dropped, so a trailing newline does not add an item that ourAnswers
        // never writes.
        const QStringList zeep =
                QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);

        // The state is loaded again because the Python run changed it the same way ourAnswers is
        // about to.
        resetState();
        const QStringList ours = ourAnswers();
        QCOMPARE(ours, zeep);
        // Both sides must agree, and these lines must also be right on their own: the incoming
        // message keeps its ampersand and its time, and the .exe upload gets the format refusal.
        QVERIFY(ours.contains(u"GetRecvSMS|13800138000|收到 & 谢谢|2026-12-01 10:00:00"_s));
        QVERIFY(ours.contains(u"UploadFile|文件格式不对"_s));
    }
};

QTEST_GUILESS_MAIN(TestSimulatorZeep)
#include "tst_simulatorzeep.moc"
