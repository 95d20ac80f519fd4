// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringConverter>

namespace brevenor::http {

// A complete answer as it arrived. Kept apart from the transport, which needs coroutines, so that
// everything that reads answers builds without them.
struct Response
{
    int status = 0;
    QByteArray contentType; // the raw "Content-Type" header, empty when absent
    QByteArray body;
    QByteArray location; // the raw "Location" header of a redirect, empty when absent
};

// The charset that reads an answer's body: a known charset named in its Content-Type, UTF-8 for
// "application/json" without one, and Latin-1 for everything else.
QStringConverter::Encoding bodyEncoding(const Response &response);

// Body text as the answer's charset says: a known charset is honoured, "application/json"
// without one is UTF-8, anything else is Latin-1.
QString decodeBodyText(const Response &response);

} // namespace brevenor::http
