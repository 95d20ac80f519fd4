// SPDX-License-Identifier: MIT
#include "support/refused_port.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace brevenor::test {

// Binds a raw socket to a loopback port the kernel picks, reads the number back and holds the
// descriptor until destruction, which frees the port.
RefusedPort::RefusedPort() : m_socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
{
    if (m_socket < 0)
        qFatal("refused port: socket: %s", std::strerror(errno));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    // The order matters: getsockname() overwrites the requested port 0 with the real one, which
    // exists only after bind().
    if (::bind(m_socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        qFatal("refused port: cannot bind 127.0.0.1: %s", std::strerror(errno));
    }
    // The port is stored in network byte order; unconverted, 8080 would read as 36895 on a
    // little-endian machine.
    m_port = ntohs(address.sin_port);
}

RefusedPort::~RefusedPort()
{
    ::close(m_socket);
}

QString RefusedPort::url() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

} // namespace brevenor::test
