// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QtGlobal>

namespace brevenor::test {

// A loopback port that refuses every connection for as long as this object lives: a TCP socket
// bound to 127.0.0.1 and never listening. A port that was merely closed again could be taken by
// a test running at the same time; this one stays ours.
class RefusedPort
{
public:
    RefusedPort();
    ~RefusedPort();
    RefusedPort(const RefusedPort &) = delete;
    RefusedPort &operator=(const RefusedPort &) = delete;

    // "http://127.0.0.1:<port>", without a trailing slash.
    QString url() const;

private:
    int m_socket = -1;
    quint16 m_port = 0;
};

} // namespace brevenor::test
