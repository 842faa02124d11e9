/*
 * Caches the message as UTF-8 so what() returns a lasting pointer.
 */
#include "SoapError.h"

SoapError::SoapError(Kind kind, QString message, QString detail)
    : m_kind(kind)
    , m_message(std::move(message))
    , m_detail(std::move(detail))
    , m_utf8(m_message.toUtf8())
{}
