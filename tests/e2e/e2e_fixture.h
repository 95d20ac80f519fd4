// SPDX-License-Identifier: MIT
#pragma once

#include "shell_fixture.h"
#include "sim_process.h"

#include <QObject>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class QQuickItem;

namespace brevenor {
class DesktopNotifier;
}

namespace brevenor::test {

// brevenor-sim on free loopback ports with the client's stores pointing at it, and the client
// itself once `registerAndEnter` has started it. Polling runs every 2 s unless told otherwise, so
// that the tests see a few refresh cycles within seconds.
class SimSession
{
public:
    // `simArguments` go to brevenor-sim after the port and data options; `pollSeconds` is the
    // stored refresh interval.
    explicit SimSession(const QStringList &simArguments = {}, int pollSeconds = 2);
    ~SimSession();
    SimSession(const SimSession &) = delete;
    SimSession &operator=(const SimSession &) = delete;

    // Whether the simulator is up and the stores are set; a test checks it first.
    bool isReady() const { return m_ready; }

    // The client started by registerAndEnter reports to `notifier`, as the program's does.
    void setDesktopNotifier(DesktopNotifier *notifier) { m_notifier = notifier; }

    // Starts the client and walks through registration and the disclaimer to Home, as a new
    // user does. Gives false when a step did not appear.
    bool registerAndEnter(const QString &email, const QString &password);

    // The item with this objectName once it is shown, waiting up to `timeoutMs`; null if not.
    QQuickItem *waitShown(const QString &name, int timeoutMs = 15000);
    // Scrolls the item with this objectName into view in the list that holds it, as a user
    // would, and clicks it. Gives false when it is not shown.
    bool clickShown(const QString &name);

    // Clicks the confirm button of the open dialog with this objectName and waits until it is
    // gone from the screen.
    bool confirmDialog(const QString &dialogName);
    static bool waitClosed(QObject *dialog);

    Shell &shell() { return *m_shell; }
    SimProcess &sim() { return m_sim; }

    // Every transient notice posted since the client started, oldest first.
    QStringList notices() const;

    // A fault rule of the simulator's admin interface; gives the HTTP status of the answer.
    int addFault(const Json &rule);
    int clearFaults();

    // Shows the destination of the navigation bar called `name` ("home" … "settings").
    void navigateTo(const QString &name);

private:
    QTemporaryDir m_data;
    SimProcess m_sim;
    bool m_ready = false;
    DesktopNotifier *m_notifier = nullptr;
    std::unique_ptr<Shell> m_shell;
    std::unique_ptr<QObject> m_noticeProbe;
    std::unique_ptr<QSignalSpy> m_notices;
};

} // namespace brevenor::test
