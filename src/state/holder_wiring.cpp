// SPDX-License-Identifier: MIT
#include "state/holder_wiring.h"

#include "services/desktop_notifier.h"
#include "state/auth_provider.h"
#include "state/notices.h"
#include "state/settings_holder.h"
#include "state/trading_provider.h"

#include <QPointer>
#include <QQmlEngine>

#include <qcoro/qcoroqml.h>

namespace brevenor {
namespace {

// What one engine's holders share. A child of the engine, so it outlives the holders, which the
// engine destroys before its children.
class EngineHolders final : public QObject
{
    Q_OBJECT

public:
    static EngineHolders &of(QQmlEngine &engine)
    {
        if (auto *holders = engine.findChild<EngineHolders *>(QString(), Qt::FindDirectChildrenOnly))
            return *holders;
        return *new EngineHolders(&engine);
    }

    SettingsHolder &settings() { return m_settings; }

    void attach(DesktopNotifier *notifier)
    {
        m_notifier = notifier;
        // The user's switch in the settings decides whether notices are sent at all.
        const auto followSwitch = [this] {
            if (m_notifier)
                m_notifier->setEnabled(m_settings.settings().desktopNotifications);
        };
        connect(&m_settings, &SettingsHolder::changed, notifier, followSwitch);
        followSwitch();
        // A preference file set aside, or settings back at their defaults, is said at start, on
        // the desktop as on the settings screen. The switch that decides it is read in the same
        // load, before this notice is sent.
        connect(&m_settings, &SettingsHolder::loadProblemsFound, notifier, [this](const QStringList &problems) {
            if (!m_notifier)
                return;
            m_notifier->setEnabled(m_settings.settings().desktopNotifications);
            m_notifier->notify(desktopNotice(notices::settingsUnreadable(problems)));
        });
        // The stored choice holds from the first notice on, before any holder has read the
        // settings: a sign-in refused at start-up is told only to a user who wants notices.
        m_settings.load();
        if (m_auth)
            report(*m_auth);
        if (m_trading)
            report(*m_trading);
    }

    void made(AuthProvider &auth)
    {
        m_auth = &auth;
        report(auth);
        if (m_trading)
            m_trading->followSignIn(&auth);
    }

    void made(TradingProvider &trading)
    {
        m_trading = &trading;
        report(trading);
        if (m_auth)
            trading.followSignIn(m_auth);
    }

private:
    explicit EngineHolders(QQmlEngine *engine) : QObject(engine) { }

    void report(const AuthProvider &auth) const
    {
        if (!m_notifier)
            return;
        DesktopNotifier *notifier = m_notifier;
        connect(&auth, &AuthProvider::signInRefused, notifier,
                [notifier] { notifier->notify(desktopNotice(notices::signedOut())); });
    }

    void report(const TradingProvider &trading) const
    {
        if (!m_notifier)
            return;
        DesktopNotifier *notifier = m_notifier;
        connect(&trading, &TradingProvider::tradingEvents, notifier, [notifier](const QList<Notice> &notices) {
            for (const Notice &notice : notices)
                notifier->notify(desktopNotice(notice));
        });
    }

    SettingsHolder m_settings;
    QPointer<DesktopNotifier> m_notifier;
    QPointer<AuthProvider> m_auth;
    QPointer<TradingProvider> m_trading;
};

} // namespace

namespace holder_wiring {

void attachNotifier(QQmlEngine &engine, DesktopNotifier *notifier)
{
    EngineHolders::of(engine).attach(notifier);
}

SettingsHolder &settingsOf(QQmlEngine &engine)
{
    return EngineHolders::of(engine).settings();
}

} // namespace holder_wiring

// The QML registry's creation steps: construct, wire, then start init() without waiting for it.
// Each holder is owned by the QML engine, which destroys it with itself.

QmlAuthProvider *QmlAuthProvider::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    EngineHolders &holders = EngineHolders::of(*qmlEngine);
    auto *provider =
        new QmlAuthProvider(std::make_shared<KeyringTokenStore>(), TimerSource::system(), &holders.settings());
    holders.made(*provider);
    provider->startInit();
    return provider;
}

TradingProvider *TradingProvider::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    QCoro::Qml::registerTypes();
    EngineHolders &holders = EngineHolders::of(*qmlEngine);
    auto *provider = new TradingProvider(Clock::system(), TimerSource::system(), &holders.settings());
    holders.made(*provider);
    provider->startInit();
    return provider;
}

} // namespace brevenor

#include "holder_wiring.moc"
