/*
 * Serves every request of the calling thread from one stored reply. setReply fills a thread-local
 * slot; post and get ignore their arguments and go through send, which checks the stored body
 * against the size cap before returning it.
 */
#include "FakeHttpTransport.h"

#include "net/HttpTransport.h"
#include "net/SoapError.h"

namespace {

// One slot per thread, so harnesses running on different threads never see each other's reply.
thread_local HttpTransport::Reply t_reply;

} // namespace

void FakeHttpTransport::setReply(int status, const QByteArray& body)
{
    t_reply = {status, body};
}

HttpTransport::HttpTransport()
    : m_timeoutMs(1000)
{}

HttpTransport::Reply HttpTransport::post(const QUrl&, const QByteArray&, const Headers&) const
{
    return send(QUrl(), nullptr, {});
}

HttpTransport::Reply HttpTransport::get(const QUrl&) const
{
    return send(QUrl(), nullptr, {});
}

HttpTransport::Reply HttpTransport::send(const QUrl&, const QByteArray*, const Headers&) const
{
    // An oversized body throws the same TooLarge error the caller would meet, instead of returning
    // the reply.
    if (t_reply.body.size() > m_maxReplyBytes)
        throw SoapError(SoapError::Kind::TooLarge, QStringLiteral("reply over the size cap"));
    return t_reply;
}
