// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QTcpServer>

namespace brevenor::test {

// A listener on 127.0.0.2, another host as far as the program can tell, that counts every
// connection made to it and answers none. A view that fetched what a text names would show up
// here.
class ForeignListener
{
public:
    ForeignListener();

    // "http://127.0.0.2:<port>", without a trailing slash.
    QString url() const;
    // Connections accepted so far; the event loop must have run for a late one to count.
    int connections() const { return m_connections; }

private:
    QTcpServer m_server;
    int m_connections = 0;
};

} // namespace brevenor::test
