// SPDX-License-Identifier: MIT
#include "state/trading_provider.h"

#include "format/format.h"
#include "records/activity_line.h"
#include "services/allocator.h"
#include "services/api_exception.h"
#include "services/preference_store.h"
#include "state/auth_provider.h"
#include "state/qml_outcome.h"
#include "state/trading_qml_values.h"

#include <QHash>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <climits>

namespace brevenor {
namespace {

using Json = ApiService::Json;

// The settings screen never goes below this period, so a stored value that is not positive
// polls as fast as the user could have chosen, not in a tight loop.
constexpr int fallbackPollSeconds = 2;

const QString separator = QStringLiteral(" \u00B7 ");

} // namespace

TradingProvider::TradingProvider(std::shared_ptr<const Clock> clock, std::shared_ptr<TimerSource> timers,
                                 SettingsHolder *settings, QObject *parent)
    : QObject(parent),
      m_clock(std::move(clock)),
      m_settingsHolder(settings ? settings : new SettingsHolder(this)),
      m_autoTrade(m_clock),
      m_timers(std::move(timers)),
      m_voteModel(KeyedListModel::of<IndicatorVote>(*this)),
      m_indicatorModel(KeyedListModel::of<IndicatorValue>(*this)),
      m_positionModel(KeyedListModel::of<Position>(*this)),
      m_pendingOrderModel(KeyedListModel::of<PendingOrder>(*this)),
      m_historyModel(KeyedListModel::of<HistoryTrade>(*this)),
      m_activity(m_clock, this)
{
    connect(m_settingsHolder, &SettingsHolder::changed, this, &TradingProvider::followSettings);
    // A save is followed by a refresh against what was saved, even when nothing changed.
    connect(m_settingsHolder, &SettingsHolder::saved, this, [this] { refresh(); });
}

void TradingProvider::followSignIn(const AuthProvider *auth)
{
    // While the status is still unknown nobody has signed in or out yet.
    const auto follow = [this, auth] {
        if (auth->status() == AuthStatus::loggedIn && !m_inSession)
            beginSession();
        else if (auth->status() == AuthStatus::loggedOut && m_inSession)
            endSession();
    };
    connect(auth, &AuthProvider::changed, this, follow);
    follow();
}

void TradingProvider::endSession()
{
    m_inSession = false;
    ++m_sessionsEnded;
    stopPolling();
    // The old session's refresh may still be waiting; it stores nothing when it comes back.
    m_isRefreshing = false;
    if (settings().autoTradeEnabled)
        setAutoTradeEnabled(false);
    else
        notify();
}

void TradingProvider::beginSession()
{
    m_inSession = true;
    m_sessionShown = false;
    // Forgotten only now: the screens of the session that ended are still being taken down
    // when it ends, and none of the next one's exist yet.
    m_connectionStatus = ConnectionStatus::unknown;
    m_statusMessage.reset();
    m_feeds.clear();
    m_staleness = TradingFeeds::unmarked();
    m_history.clear();
    m_historyError.clear();
    m_activity.clear();
    notify();
}

void TradingProvider::showSession()
{
    if (!m_inSession || m_sessionShown)
        return;
    m_sessionShown = true;
    // Before the stored settings are in, following them starts the polling.
    if (!m_storedSettingsFollowed)
        return;
    startPolling();
    refresh();
}

void TradingProvider::startInit()
{
    // Nobody awaits this start, so a failure would vanish with the task; the status banner shows
    // it instead. Neither the timer nor a refresh has started in that case.
    [](QPointer<TradingProvider> self, QCoro::Task<> init) -> QCoro::Task<> {
        try {
            co_await std::move(init);
        } catch (const std::exception &error) {
            if (self) {
                self->m_connectionStatus = ConnectionStatus::error;
                self->m_statusMessage = errorText(error);
                self->notify();
            }
        }
    }(QPointer<TradingProvider>(this), init());
}

QCoro::Task<> TradingProvider::init()
{
    const QPointer<TradingProvider> self(this);
    co_await m_settingsHolder->load();
    // A holder whose settings were in before this one existed announces nothing more.
    if (self && !m_storedSettingsFollowed)
        followSettings();
}

void TradingProvider::followSettings()
{
    const AppSettings &next = settings();
    if (m_settingsHolder->ready() && !m_storedSettingsFollowed) {
        // The stored settings are in: polling starts, or waits for the next sign-in.
        m_storedSettingsFollowed = true;
        m_applied = next;
        m_api = ApiService(next.backendUrl);
        if (std::exchange(m_historyWanted, false))
            refreshHistory();
        if (!m_inSession || !m_sessionShown)
            return;
        startPolling();
        refresh();
        return;
    }
    const bool urlChanged = next.backendUrl != m_applied.backendUrl;
    const bool intervalChanged = next.pollIntervalSeconds != m_applied.pollIntervalSeconds;
    m_applied = next;
    if (urlChanged) {
        m_api = ApiService(next.backendUrl);
        m_connectionStatus = ConnectionStatus::unknown;
    }
    if (intervalChanged)
        startPolling();
    notify();
}

void TradingProvider::startPolling()
{
    const int stored = settings().pollIntervalSeconds;
    const int seconds = stored > 0 ? stored : fallbackPollSeconds;
    // Qt's timers count in int milliseconds; an unclamped stored period must not wrap around.
    const auto period = std::chrono::milliseconds(std::min<qint64>(qint64(seconds) * 1000, INT_MAX));
    // A tick does not wait for its refresh; one that falls inside a running refresh is dropped
    // by the refresh itself. The timer goes with the holder, so `this` outlives every tick.
    m_pollTimer = m_timers->start(period, true, [this] { refresh(); });
    m_polling = {true, period};
}

void TradingProvider::stopPolling()
{
    m_pollTimer.reset();
    m_polling.active = false;
}

void TradingProvider::dispose()
{
    stopPolling();
    m_disposed = true;
}

void TradingProvider::notify()
{
    if (!m_disposed)
        announce();
}

qsizetype TradingProvider::rowsShown() const
{
    return m_positionModel->count() + m_pendingOrderModel->count() + m_historyModel->count() + m_indicatorModel->count()
        + m_voteModel->count();
}

void TradingProvider::announce()
{
    Announced &shown = m_announced;
    const qsizetype rowsBefore = rowsShown();
    m_feeds.forEachChanged(shown.feeds, [this]<typename Kind>(std::type_identity<Kind>, const Feed<Kind> &feed) {
        if constexpr (std::is_same_v<Kind, feeds::Analysis>) {
            m_voteModel->setRecords(feed.value ? feed.value->votes : QList<IndicatorVote>());
            m_indicatorModel->setRecords(feed.value ? feed.value->indicatorValues() : QList<IndicatorValue>());
        }
        showFeed(Kind::property, feed.value);
    });
    // The models announce their own rows.
    if (m_history != shown.history) {
        shown.history = m_history;
        m_historyModel->setRecords(m_history);
    }
    ErrorList errorsNow = errors();
    if (m_connectionStatus != shown.connectionStatus || m_statusMessage != shown.statusMessage
        || errorsNow != shown.errors || m_historyError != shown.historyError) {
        shown.connectionStatus = m_connectionStatus;
        shown.statusMessage = m_statusMessage;
        shown.errors = std::move(errorsNow);
        shown.historyError = m_historyError;
        Q_EMIT connectionStatusChanged();
    }
    if (m_isRefreshing != shown.isRefreshing) {
        shown.isRefreshing = m_isRefreshing;
        Q_EMIT isRefreshingChanged();
    }
    if (m_staleness != shown.staleness) {
        shown.staleness = m_staleness;
        Q_EMIT stalenessChanged();
    }
    if (settings() != shown.settings || settingsReady() != shown.settingsReady) {
        shown.settings = settings();
        shown.settingsReady = settingsReady();
        Q_EMIT settingsChanged();
    }
    m_activity.publish();
    // Lists that lost many rows have freed what those rows and their answers took.
    if (rowsBefore - rowsShown() >= largeRelease)
        returnFreedMemory();
    Q_EMIT changed();
}

template<typename Value>
void TradingProvider::showFeed(const char *propertyName, const Value &value)
{
    const QMetaProperty property = metaObject()->property(metaObject()->indexOfProperty(propertyName));
    if constexpr (requires(KeyedListModel & model) { model.setRecords(value); })
        property.read(this).template value<KeyedListModel *>()->setRecords(value);
    else
        property.notifySignal().invoke(this);
}

void TradingProvider::logLine(const QString &message)
{
    m_activity.add(message);
}

QCoro::Task<> TradingProvider::refresh()
{
    if (m_isRefreshing || m_disposed || !m_inSession || !m_sessionShown || !m_storedSettingsFollowed)
        co_return;
    m_isRefreshing = true;
    if (m_connectionStatus == ConnectionStatus::unknown) {
        m_connectionStatus = ConnectionStatus::connecting;
        m_events.startOver();
    }
    notify();

    const SessionGuard alive = guard();
    try {
        TradingFeeds::Answers answers = co_await TradingFeeds::load(m_api, settings().symbol);
        if (!alive)
            co_return;
        if (m_disposed) {
            // A disposed holder shows nothing and must not start an automated order.
            m_isRefreshing = false;
            co_return;
        }
        if (storeAnswers(std::move(answers))) {
            co_await maybeAutoTrade();
            if (!alive)
                co_return;
        }
    } catch (const std::exception &error) {
        if (!alive)
            co_return;
        m_connectionStatus = ConnectionStatus::error;
        m_statusMessage = errorText(error);
    } catch (...) {
        if (!alive)
            co_return;
        m_connectionStatus = ConnectionStatus::error;
        m_statusMessage = qml::unexpectedErrorText();
    }
    m_isRefreshing = false;
    reportEvents();
    notify();
}

void TradingProvider::reportEvents()
{
    // The first failure names the cause well enough; the status text repeats it for every load.
    const ErrorList failed = errors();
    const RefreshFailure failure = failed.isEmpty()
        ? RefreshFailure{m_statusMessage.value_or(QString()), std::nullopt}
        : RefreshFailure{failed.constFirst().second, m_feeds.firstErrorStatus()};
    const QList<Notice> events = m_events.afterRefresh(m_connectionStatus, positions(), pendingOrders(), failure);
    if (events.isEmpty() || m_disposed)
        return;
    Q_EMIT tradingEvents(events);
    for (const Notice &event : events) {
        if (isTradeNews(event.kind))
            Q_EMIT tradeNews(event.body);
    }
}

template<typename Record>
void TradingProvider::noteSideChanges(const QList<Record> &held, const std::optional<QList<Record>> &loaded,
                                      const QString &what)
{
    if (!loaded)
        return;
    // By ticket: a list of thousands is compared in one pass, not each row against every other.
    QHash<qint64, const Record *> heldByTicket;
    heldByTicket.reserve(held.size());
    for (const Record &before : held)
        heldByTicket.insert(before.ticket, &before);
    for (const Record &now : *loaded) {
        const Record *const before = heldByTicket.value(now.ticket, nullptr);
        if (before && before->side != now.side) {
            logLine(QStringLiteral("%1 #%2 is now %3 (it was %4); shown as a new row")
                        .arg(what, QString::number(now.ticket), now.type, before->type));
        }
    }
}

bool TradingProvider::storeAnswers(TradingFeeds::Answers answers)
{
    noteSideChanges(positions(), std::get<FeedAnswer<feeds::Positions>>(answers).value, QStringLiteral("Position"));
    noteSideChanges(pendingOrders(), std::get<FeedAnswer<feeds::PendingOrders>>(answers).value,
                    QStringLiteral("Pending order"));
    const QDateTime now = m_clock->now();
    m_feeds.take(std::move(answers), now);
    m_staleness = m_feeds.staleness(now, std::chrono::seconds(settings().pollIntervalSeconds));
    m_connectionStatus = m_feeds.status();

    // Feeds that failed alike are named together: a backend that does not answer at all is
    // said once ("account, analysis: Could not reach …"), not once per feed.
    const ErrorList failed = errors();
    QList<std::pair<QStringList, QString>> alike;
    for (const auto &[label, text] : failed) {
        const auto same =
            std::find_if(alike.begin(), alike.end(), [&](const auto &group) { return group.second == text; });
        if (same != alike.end())
            same->first.append(label);
        else
            alike.append({{label}, text});
    }
    QStringList parts;
    for (const auto &[labels, text] : alike)
        parts.append(labels.join(QStringLiteral(", ")) + QStringLiteral(": ") + text);
    m_statusMessage = parts.join(separator);
    return failed.isEmpty();
}

QCoro::Task<> TradingProvider::maybeAutoTrade()
{
    // The stamps belong to the backend and symbol the request goes to, even if the settings
    // change while it runs.
    const AppSettings settings = this->settings();
    const AutoTradePolicy policy = m_autoTrade;
    try {
        if (!policy.mayAsk(settings, !positions().isEmpty(), !pendingOrders().isEmpty()))
            co_return;
        policy.noteAttempt(settings);
    } catch (const PreferenceStoreError &error) {
        stopAutoTrade(error);
        co_return;
    }
    const SessionGuard alive = guard();
    Json reply;
    try {
        reply = co_await m_api.createElitePendingOrder(settings.symbol);
    } catch (const ApiException &error) {
        if (alive)
            logLine(AutoTradePolicy::failureLine(error.detail()));
        co_return;
    }
    // A malformed answer is not handled here: its error reaches the refresh.
    const EliteOrderAnswer answer = EliteOrderAnswer::fromJson(reply);
    // A staged order starts the cool-down even when the holder is gone by now.
    std::optional<QString> line;
    std::optional<PreferenceStoreError> notStored;
    try {
        line = policy.noteAnswer(settings, answer);
    } catch (const PreferenceStoreError &error) {
        // The order is staged all the same, and told as such before auto-trade stops.
        line = AutoTradePolicy::answerLine(answer);
        notStored = error;
    }
    // A sign-out meanwhile took the session's log with it; a staged order still started the
    // cool-down.
    if (!alive)
        co_return;
    if (line) {
        logLine(*line);
        if (answer.staged)
            m_events.staged(answer, settings.symbol);
    }
    if (notStored)
        stopAutoTrade(*notStored);
}

void TradingProvider::stopAutoTrade(const PreferenceStoreError &error)
{
    // Without its stamps in the store, the throttle and the cool-down would not hold across a
    // restart or for a second client, so auto-trade must not go on; the user hears why, once.
    if (!settings().autoTradeEnabled)
        return;
    const QString why = QStringLiteral("its cool-down could not be stored, as ") + errorText(error) + QLatin1Char('.');
    logLine(QStringLiteral("Auto-trade switched off: ") + why);
    m_events.autoTradeStopped(QStringLiteral("It switched itself off: ") + why);
    if (!m_settingsHolder->apply(settings().copyWith({.autoTradeEnabled = false})))
        notify();
}

void TradingProvider::setAutoTradeEnabled(bool enabled)
{
    logLine(enabled ? QStringLiteral("Auto-trade ENABLED") : QStringLiteral("Auto-trade disabled"));
    // A change is announced as the holder follows it; the log line alone is announced here.
    if (!m_settingsHolder->apply(settings().copyWith({.autoTradeEnabled = enabled})))
        notify();
}

QCoro::Task<TradeResponse> TradingProvider::placeManualTrade(QString action)
{
    const AppSettings settings = this->settings();
    const SessionGuard alive = guard();
    const TradeResponse response =
        co_await m_api.placeTrade(action, QStringLiteral("manual"), QStringLiteral("manual"), settings.symbol,
                                  settings.slPips, settings.tpPips, settings.lotSize);
    if (!alive)
        co_return response;
    if (!response.success) {
        logLine(QStringLiteral("Manual ") + action + QStringLiteral(" rejected: ") + response.message);
    } else {
        const QString ticket = response.ticket ? QString::number(*response.ticket) : QStringLiteral("null");
        const QString price = response.price ? format::shortestReal(*response.price) : QStringLiteral("null");
        logLine(QStringLiteral("Manual ") + action + QStringLiteral(" executed: ticket #") + ticket
                + QStringLiteral(" @ ") + price);
    }
    co_await refresh();
    co_return response;
}

QCoro::Task<bool> TradingProvider::closePosition(qint64 ticket)
{
    // Noted before the request leaves: a refresh under way may already see the position gone.
    m_events.closingHere(ticket);
    return settleTicketAction(m_api.closePosition(ticket), QStringLiteral("Closed position #"),
                              QStringLiteral("Failed to close position #"), ticket);
}

QCoro::Task<bool> TradingProvider::cancelPendingOrder(qint64 ticket)
{
    // A backend that cannot be reached raises ConnectionError here, which is not caught: the
    // caller learns that the order may still be live, rather than a plain refusal.
    m_events.closingHere(ticket);
    return settleTicketAction(m_api.cancelPendingOrder(ticket), QStringLiteral("Canceled pending order #"),
                              QStringLiteral("Failed to cancel pending order #"), ticket);
}

QCoro::Task<bool> TradingProvider::settleTicketAction(QCoro::Task<bool> request, QString doneText, QString failedText,
                                                      qint64 ticket)
{
    const SessionGuard alive = guard();
    bool done = false;
    try {
        done = co_await request;
    } catch (const ApiException &error) {
        if (alive) {
            m_statusMessage = error.detail();
            notify();
        }
        co_return false;
    }
    if (!alive)
        co_return done;
    // A request that failed on the way may still have closed the ticket, so it stays noted.
    if (!done)
        m_events.closeRefused(ticket);
    logLine((done ? doneText : failedText) + QString::number(ticket));
    co_await refresh();
    co_return done;
}

QCoro::Task<> TradingProvider::refreshHistory()
{
    if (!m_storedSettingsFollowed) {
        m_historyWanted = true;
        co_return;
    }
    const SessionGuard alive = guard();
    QList<HistoryTrade> trades;
    // An answer that cannot be read, or is refused as a whole, fails the load as a backend error
    // does: the screen says why above the last good list.
    std::optional<QString> failure;
    try {
        trades = co_await m_api.history();
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (!alive)
        co_return;
    if (failure) {
        m_historyError = *failure;
        m_statusMessage = *failure;
        notify();
        co_return;
    }
    m_historyError.clear();
    m_history = std::move(trades);
    notify();
}

QCoro::Task<> TradingProvider::updateSettings(AppSettings settings)
{
    return m_settingsHolder->save(std::move(settings));
}

QCoro::QmlTask TradingProvider::qmlRefresh()
{
    return qml::outcomeOf(refresh());
}

QCoro::QmlTask TradingProvider::qmlPlaceManualTrade(const QString &action)
{
    return qml::outcomeOf(placeManualTrade(action),
                          [](const TradeResponse &response) { return trading::toQml(response); });
}

QCoro::QmlTask TradingProvider::qmlClosePosition(qint64 ticket)
{
    return qml::outcomeOf(closePosition(ticket), [](bool closed) { return closed; });
}

QCoro::QmlTask TradingProvider::qmlCancelPendingOrder(qint64 ticket)
{
    return qml::outcomeOf(cancelPendingOrder(ticket), [](bool cancelled) { return cancelled; });
}

QCoro::QmlTask TradingProvider::qmlRefreshHistory()
{
    return qml::outcomeOf(refreshHistory());
}

} // namespace brevenor

namespace brevenor::detail {

bool storeResults(TradingProvider &provider, TradingFeeds::Answers answers)
{
    return provider.storeAnswers(std::move(answers));
}

} // namespace brevenor::detail
