// SPDX-License-Identifier: MIT
#include "state/desktop_notifications.h"

#include "services/desktop_notifier.h"
#include "state/auth_provider.h"
#include "state/trading_events.h"
#include "state/trading_provider.h"

#include <QQmlEngine>

namespace brevenor::desktop_notifications {
namespace {

// Passes trading events and refused sign-ins on to a desktop notifier. attach() leaves the
// notifier's pointer in a dynamic property of the QML engine, and each follow() looks it up once
// and connects the holder's signals to it. So attach() has to come first: a holder followed before
// it stays unconnected.
constexpr char notifierProperty[] = "brevenorDesktopNotifier";

// Without the property the QVariant is invalid and gives a null QObject pointer, which
// qobject_cast passes on as null.
DesktopNotifier *attachedTo(const QQmlEngine &engine)
{
    return qobject_cast<DesktopNotifier *>(engine.property(notifierProperty).value<QObject *>());
}

} // namespace

void attach(QQmlEngine &engine, DesktopNotifier *notifier)
{
    engine.setProperty(notifierProperty, QVariant::fromValue<QObject *>(notifier));
    // A notifier that goes first must not leave the engine pointing at nothing.
    QObject::connect(notifier, &QObject::destroyed, &engine,
                     [&engine] { engine.setProperty(notifierProperty, QVariant()); });
}

void follow(QQmlEngine &engine, const TradingProvider *trading)
{
    DesktopNotifier *notifier = attachedTo(engine);
    if (!notifier)
        return;
    // The user's switch in the settings decides whether notices are sent at all.
    const auto followSetting = [notifier, trading] { notifier->setEnabled(trading->settings().desktopNotifications); };
    // The signal tells only of later changes, so the switch as it stands now is applied by hand.
    followSetting();
    QObject::connect(trading, &TradingProvider::settingsChanged, notifier, followSetting);
    // With the notifier as context object the connection ends when it is destroyed, so the
    // captured pointer is not used after that.
    QObject::connect(trading, &TradingProvider::tradingEvents, notifier, [notifier](const QList<TradingEvent> &events) {
        for (const TradingEvent &event : events)
            notifier->notify(event.title, event.body);
    });
}

void follow(QQmlEngine &engine, const AuthProvider *auth)
{
    DesktopNotifier *notifier = attachedTo(engine);
    if (!notifier)
        return;
    QObject::connect(auth, &AuthProvider::signInRefused, notifier, [notifier] {
        const TradingEvent event = notices::signedOut();
        notifier->notify(event.title, event.body);
    });
}

} // namespace brevenor::desktop_notifications
