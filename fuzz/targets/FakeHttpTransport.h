#pragma once

#include <QByteArray>

// The harnesses link this in place of the real HTTP layer: every GET and POST of the
// calling thread gets the reply set here, with the real layer's size cap.
namespace FakeHttpTransport {

void setReply(int status, const QByteArray& body);

} // namespace FakeHttpTransport
