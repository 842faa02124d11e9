/*
 * Feeds one fuzzed reply body to one operation of the SMS or telephony proxy. The first input byte
 * selects the operation and the HTTP status, and the rest becomes the body that the fake transport
 * returns on this thread. An operation may refuse the reply only by throwing a SoapError that
 * carries a message. An empty message is a complaint, and any other exception escapes the harness.
 */
#include "FakeHttpTransport.h"
#include "FuzzTargets.h"
#include "net/SmsService.h"
#include "net/SoapError.h"
#include "net/SoapNumbers.h"
#include "net/TeleService.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace {

struct Proxies
{
    // Built with false and a fixed address; the transport is faked, so the host is never
    // contacted.
    std::shared_ptr<SmsService> sms = SmsService::create(false, u"http://gateway.invalid/sms.asmx"_s);
    std::shared_ptr<TeleService> tele = TeleService::create(false, u"http://gateway.invalid/tele.asmx"_s);
};

using Operation = std::function<void(const Proxies&)>;

// Every operation of both services, each read as its caller reads it; the last ones
// read the reply as a service description.
const QList<Operation>& operations()
{
    // Built once on first use; its size fixes the modulus that maps the selector byte to an
    // operation.
    static const QList<Operation> all{
            [](const Proxies& p) { p.sms->SmsSend({}, {}, {}, {}, {}); },
            [](const Proxies& p) { p.sms->GetBalance({}, {}); },
            [](const Proxies& p) { p.sms->ChangePassword({}, {}, {}); },
            [](const Proxies& p) { p.sms->GetRecvSMS({}, {}); },
            [](const Proxies& p) { p.tele->FaxSend({}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, 0, 0, {}); },
            [](const Proxies& p) { p.tele->SmsSend({}, {}, {}, {}, {}, {}, {}, {}); },
            [](const Proxies& p) {
                p.tele->VoiceSend({}, {}, {}, {}, {}, {}, {}, {}, {}, 0, false, false, {}, false);
            },
            [](const Proxies& p) { p.tele->clientLogSearch({}, {}, {}, {}, {}, {}, {}, 0, 0); },
            [](const Proxies& p) { p.tele->getRecordMsg({}, {}, {}, {}); },
            [](const Proxies& p) { p.tele->clientMsgidSearch({}, {}, {}); },
            [](const Proxies& p) { p.tele->getUserAccountBalance({}, {}); },
            [](const Proxies& p) { SoapNumbers::toInt(p.tele->UserModiPwd({}, {}, {})); },
            [](const Proxies& p) { p.tele->UploadFile({}, {}, {}, {}, 0); },
            [](const Proxies& p) { p.tele->CallTelephone({}, {}, {}, {}); },
            [](const Proxies& p) { p.tele->AddConfMeeting({}, {}, {}, {}); },
            [](const Proxies& p) { p.tele->SMSreceive({}, {}, {}, {}); },
            [](const Proxies& p) { p.tele->clientFeeRecordSearch({}, {}, {}, {}, {}); },
            [](const Proxies& p) { p.tele->CallPhoneStateSearch({}, {}, {}); },
            [](const Proxies& p) { p.tele->ConfStateSearch({}, {}, {}); },
            [](const Proxies&) {
                // A fresh proxy per call, built with true and a "?WSDL" address, unlike the shared
                // ones in Proxies.
                SmsService::create(true, u"http://gateway.invalid/sms.asmx?WSDL"_s)->GetBalance({}, {});
            },
            [](const Proxies&) {
                TeleService::create(true, u"http://gateway.invalid/t.asmx?WSDL"_s)
                        ->getUserAccountBalance({}, {});
            },
    };
    return all;
}

} // namespace

// Input: one byte choosing the operation (its top bit: HTTP status 500 instead of
// 200), then the reply body.
QString FuzzTargets::soapReply(const uint8_t* data, size_t size)
{
    if (size == 0)
        return {};
    // Shared by all runs in the process, so any state the proxies keep carries from one input to
    // the next.
    static const Proxies proxies;
    // Example: byte 0x95 has the top bit set, so the status is 500. Its low bits give 21, and 21 %
    // 21 selects operation 0, the SMS SmsSend.
    const int status = (data[0] & 0x80) ? 500 : 200;
    const int operation = (data[0] & 0x7F) % operations().size();
    // Must run on the same thread as the operation, since the stored reply is thread-local.
    FakeHttpTransport::setReply(
            status, QByteArray(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1)));
    try {
        operations().at(operation)(proxies);
    } catch (const SoapError& e) {
        // A refusal must explain itself, because callers show the message to the user.
        if (e.message().isEmpty())
            return QStringLiteral("operation %1 failed without a message").arg(operation);
    }
    return {};
}
