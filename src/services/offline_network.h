// SPDX-License-Identifier: MIT
#pragma once

#include <QNetworkAccessManager>
#include <QQmlNetworkAccessManagerFactory>

#include <memory>

class QQmlEngine;

namespace brevenor {

// The QML engine's network: it refuses every URL that is not one of the program's own resources
// (qrc:), so no image, font, component or request is ever fetched from outside, whatever a text
// that reaches a view holds. The engine reads local files and resources without a network access
// manager; this one only ever answers with a refusal for the rest. A refusal is logged once per
// host, and the log line names the host alone: a URL's path or query may carry a secret.
class OfflineNetworkFactory final : public QQmlNetworkAccessManagerFactory
{
public:
    OfflineNetworkFactory();
    ~OfflineNetworkFactory() override;

    // Called by the engine, on whichever thread needs a manager (images load on a thread of their
    // own).
    QNetworkAccessManager *create(QObject *parent) override;

    // What the managers share: which hosts were already reported.
    struct Refusals;

private:
    std::shared_ptr<Refusals> m_refusals;
};

// Gives `engine` the offline network; called wherever an engine is made, before it loads a view.
// (The module plugin's initializeEngine would be the obvious single place, but Qt 6.4 runs it
// for the first engine of a process only.) The engine does not own the factory, so there is one
// for the whole process.
void keepEngineOffline(QQmlEngine &engine);

} // namespace brevenor
