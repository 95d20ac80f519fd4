// SPDX-License-Identifier: MIT
#include "support/network_guard.h"

#include <QHostAddress>
#include <QNetworkProxyFactory>
#include <QNetworkProxyQuery>

#include <cstdio>
#include <cstdlib>

namespace brevenor::test {
namespace {

bool isLoopback(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

class GuardFactory final : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        const QString host = query.peerHostName();
        if (!isLoopback(host)) {
            std::fprintf(stderr, "network guard: a request to \"%s\" was stopped; tests may reach only loopback\n",
                         qPrintable(host));
            std::fflush(stderr);
            std::abort();
        }
        // Loopback traffic goes direct, whatever proxy the system has configured.
        return {QNetworkProxy(QNetworkProxy::NoProxy)};
    }
};

} // namespace

void installNetworkGuard()
{
    // Qt takes ownership of the factory and deletes it.
    QNetworkProxyFactory::setApplicationProxyFactory(new GuardFactory);
}

} // namespace brevenor::test
