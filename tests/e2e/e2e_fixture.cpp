// SPDX-License-Identifier: MIT
#include "e2e_fixture.h"

#include "services/preference_store.h"
#include "state/holder_wiring.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace brevenor::test {

SimSession::SimSession(const QStringList &simArguments, int pollSeconds)
{
    if (!m_data.isValid() || !m_sim.start(m_data.path(), simArguments))
        return;
    resetStores(m_sim.accountUrl(), m_sim.backendUrl());
    const auto store = openPreferenceStore();
    store->setValue(QStringLiteral("poll_interval_seconds"), pollSeconds);
    store->sync();
    m_ready = true;
}

SimSession::~SimSession()
{
    // The client goes first, so that no request of its meets a stopped simulator.
    m_notices.reset();
    m_noticeProbe.reset();
    m_shell.reset();
    m_sim.stop();
}

QQuickItem *SimSession::waitShown(const QString &name, int timeoutMs)
{
    QQuickItem *item = nullptr;
    return QTest::qWaitFor([&] { return (item = m_shell->shown(name)) != nullptr; }, timeoutMs) ? item : nullptr;
}

bool SimSession::clickShown(const QString &name)
{
    QQuickItem *item = waitShown(name);
    if (!item)
        return false;
    for (QQuickItem *up = item->parentItem(); up; up = up->parentItem()) {
        if (!up->inherits("QQuickFlickable"))
            continue;
        const QRectF box = item->mapRectToItem(up, QRectF(0, 0, item->width(), item->height()));
        const qreal contentY = up->property("contentY").toReal();
        if (box.bottom() > up->height())
            up->setProperty("contentY", contentY + box.bottom() - up->height() + 8);
        else if (box.top() < 0)
            up->setProperty("contentY", contentY + box.top() - 8);
        QTest::qWait(50);
        break;
    }
    m_shell->click(item);
    return true;
}

bool SimSession::confirmDialog(const QString &dialogName)
{
    // Generous: a sign-in before the disclaimer hashes a password on a possibly busy machine.
    if (!QTest::qWaitFor([&] { return m_shell->isOpen(dialogName); }, 20000))
        return false;
    QObject *dialog = m_shell->object(dialogName);
    // The dialog's own button: other dialogs keep theirs while closed.
    const auto buttons = dialog->findChildren<QQuickItem *>(QStringLiteral("dialogConfirm"));
    for (QQuickItem *button : buttons) {
        if (button->isVisible()) {
            m_shell->click(button);
            return waitClosed(dialog);
        }
    }
    QQuickItem *shownButton = m_shell->shown(QStringLiteral("dialogConfirm"));
    if (!shownButton)
        return false;
    m_shell->click(shownButton);
    return waitClosed(dialog);
}

bool SimSession::waitClosed(QObject *dialog)
{
    // Until its exit transition ends, a closing dialog's modal shade still takes every click.
    // Dialogs made for one question are deleted once answered.
    const QPointer<QObject> watched(dialog);
    return QTest::qWaitFor([&] { return !watched || !watched->property("visible").toBool(); }, 5000);
}

bool SimSession::registerAndEnter(const QString &email, const QString &password)
{
    m_shell = std::make_unique<Shell>();
    // Before any screen makes the trading holder, which looks for the notifier as it is made.
    if (m_notifier)
        holder_wiring::attachNotifier(m_shell->engine(), m_notifier);
    // Notices is a QML-defined singleton: the engine hands it out to QML, not to C++ lookups.
    QQmlComponent probe(&m_shell->engine());
    probe.setData("import QtQml\nimport Brevenor\nQtObject { readonly property QtObject notices: Notices }", QUrl());
    m_noticeProbe.reset(probe.create());
    QObject *notices = m_noticeProbe ? m_noticeProbe->property("notices").value<QObject *>() : nullptr;
    if (!notices) {
        qWarning("the Notices singleton is missing");
        return false;
    }
    m_notices = std::make_unique<QSignalSpy>(notices, SIGNAL(posted(QString)));

    QQuickItem *create = waitShown(QStringLiteral("createAccountButton"));
    if (!create) {
        qWarning("the login screen did not show");
        return false;
    }
    m_shell->click(create);
    // The login screen stays on show, with fields of the same names, until the page change ends.
    if (!QTest::qWaitFor(
            [&] {
                return m_shell->shown(QStringLiteral("registerScreen"))
                    && !m_shell->object(QStringLiteral("pages"))->property("busy").toBool();
            },
            5000)) {
        qWarning("the registration screen did not show");
        return false;
    }
    m_shell->typeInto(m_shell->shown(QStringLiteral("emailField")), email);
    m_shell->typeInto(m_shell->shown(QStringLiteral("passwordField")), password);
    m_shell->typeInto(m_shell->shown(QStringLiteral("confirmField")), password);
    m_shell->click(m_shell->shown(QStringLiteral("registerButton")));
    if (!confirmDialog(QStringLiteral("disclaimerDialog"))) {
        qWarning("the disclaimer did not open and close");
        return false;
    }
    return waitShown(QStringLiteral("dashboardScreen"), 5000) != nullptr;
}

QStringList SimSession::notices() const
{
    QStringList texts;
    if (m_notices) {
        for (const QList<QVariant> &arguments : *m_notices)
            texts.append(arguments.value(0).toString());
    }
    return texts;
}

int SimSession::addFault(const Json &rule)
{
    return call("POST", m_sim.backendUrl() + QStringLiteral("/__sim/faults"), QByteArray::fromStdString(rule.dump()))
        .status;
}

int SimSession::clearFaults()
{
    return call("DELETE", m_sim.backendUrl() + QStringLiteral("/__sim/faults")).status;
}

void SimSession::navigateTo(const QString &name)
{
    m_shell->click(m_shell->shown(QStringLiteral("navigation_") + name));
}

} // namespace brevenor::test
