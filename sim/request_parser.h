// SPDX-License-Identifier: MIT
#pragma once

#include "http_message.h"

#include <QString>

namespace sim {

// Limits on one request: beyond them it is refused rather than buffered.
constexpr qsizetype kMaxHeaderBytes = 32 * 1024;
constexpr qsizetype kMaxBodyBytes = 1024 * 1024;

// What the bytes received so far on a connection hold.
struct ParsedRequest
{
    enum class Outcome {
        Incomplete, // wait for more bytes
        Complete, // `request` is whole and took the first `consumed` bytes
        Refused, // answer `status` with `detail` and close
    };
    Outcome outcome = Outcome::Incomplete;
    HttpRequest request; // without peer: the bytes do not tell it
    qsizetype consumed = 0;
    bool keepAlive = false;
    int status = 0;
    QString detail;
};

// Reads the first HTTP/1.1 request from the front of `buffer`. Pure: no socket and no state, so
// the connection can call it again whenever more bytes arrive, and a fuzzer can call it alone.
// How the bytes were split makes no difference: once a buffer gives Complete or Refused, every
// longer one that starts with it gives the same.
ParsedRequest parseRequest(const QByteArray &buffer);

} // namespace sim
