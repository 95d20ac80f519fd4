// SPDX-License-Identifier: MIT
#include "state/trading_provider.h"

#include "format/format.h"
#include "records/activity_line.h"
#include "services/api_exception.h"
#include "state/auth_provider.h"
#include "state/desktop_notifications.h"
#include "state/qml_outcome.h"
#include "state/trading_qml_values.h"

#include <QMetaEnum>
#include <QPointer>
#include <QQmlEngine>

#include <qcoro/qcoroqml.h>

#include <algorithm>
#include <chrono>
#include <climits>

namespace brevenor {
namespace {

using Json = ApiService::Json;

// The settings screen never goes below this period, so a stored value that is not positive
// polls as fast as the user could have chosen, not in a tight loop.
constexpr int fallbackPollSeconds = 2;
constexpr int loadCount = 5;

const QString separator = QStringLiteral(" \u00B7 ");

} // namespace

TradingProvider::TradingProvider(std::shared_ptr<const Clock> clock, QObject *parent)
    : QObject(parent),
      m_clock(std::move(clock)),
      m_autoTrade(m_clock),
      m_voteModel(KeyedListModel::of<IndicatorVote>(*this)),
      m_indicatorModel(KeyedListModel::of<IndicatorValue>(*this)),
      m_positionModel(KeyedListModel::of<Position>(*this)),
      m_pendingOrderModel(KeyedListModel::of<PendingOrder>(*this)),
      m_historyModel(KeyedListModel::of<HistoryTrade>(*this)),
      m_activityModel(KeyedListModel::of<ActivityLine>(*this))
{
    // A tick does not wait for its refresh; one that falls inside a running refresh is dropped
    // by the refresh itself.
    m_timer.callOnTimeout(this, [this] { refresh(); });
}

TradingProvider *TradingProvider::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    QCoro::Qml::registerTypes();
    // Owned by the QML engine, which destroys it with itself.
    auto *provider = new TradingProvider(Clock::system());
    // The screens that look the trading holder up exist only while someone is signed in, so the
    // sign-in holder is there already.
    const int authType = qmlTypeId("Brevenor", 1, 0, "AuthProvider");
    if (const auto *auth = authType >= 0 ? qmlEngine->singletonInstance<AuthProvider *>(authType) : nullptr)
        provider->followSignIn(auth);
    desktop_notifications::follow(*qmlEngine, provider);
    provider->startInit();
    return provider;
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
    m_timer.stop();
    // The old session's refresh may still be waiting; it stores nothing when it comes back.
    m_isRefreshing = false;
    if (m_settings.autoTradeEnabled)
        setAutoTradeEnabled(false);
    else
        notify();
}

void TradingProvider::beginSession()
{
    m_inSession = true;
    // Forgotten only now: the screens of the session that ended are still being taken down
    // when it ends, and none of the next one's exist yet.
    m_connectionStatus = ConnectionStatus::unknown;
    m_statusMessage.reset();
    m_errors.clear();
    m_account.reset();
    m_analysis.reset();
    m_candles = CandleSeries({}, m_candles.revision() + 1);
    m_positions.clear();
    m_pendingOrders.clear();
    m_loadedAt = {};
    m_staleness = {};
    m_history.clear();
    m_activityLog.clear();
    m_activityModel->clear();
    notify();
    // Before the stored settings are in, init starts the polling itself.
    if (!m_settingsReady)
        return;
    _startTimer();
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
    AppSettings loaded = co_await m_settingsService.load();
    if (!self)
        co_return;
    m_settings = std::move(loaded);
    m_settingsReady = true;
    m_api = ApiService(m_settings.backendUrl);
    if (!m_inSession)
        co_return;
    _startTimer();
    refresh();
}

const std::pair<QString, QString> *TradingProvider::candlesErrorEntry() const
{
    const auto entry = std::find_if(m_errors.cbegin(), m_errors.cend(),
                                    [](const auto &error) { return error.first == QLatin1String("candles"); });
    return entry == m_errors.cend() ? nullptr : &*entry;
}

QString TradingProvider::candlesError() const
{
    const auto *entry = candlesErrorEntry();
    return entry ? entry->second : QString();
}

void TradingProvider::_startTimer()
{
    const int seconds = m_settings.pollIntervalSeconds > 0 ? m_settings.pollIntervalSeconds : fallbackPollSeconds;
    // QTimer counts in int milliseconds; an unclamped stored period must not wrap around.
    const auto period = std::chrono::milliseconds(std::min<qint64>(qint64(seconds) * 1000, INT_MAX));
    m_timer.start(period);
}

void TradingProvider::dispose()
{
    m_timer.stop();
    m_disposed = true;
}

void TradingProvider::notify()
{
    if (!m_disposed)
        announce();
}

void TradingProvider::announce()
{
    Announced &shown = m_announced;
    if (m_account != shown.account) {
        shown.account = m_account;
        Q_EMIT accountChanged();
    }
    if (m_analysis != shown.analysis) {
        shown.analysis = m_analysis;
        m_voteModel->setRecords(m_analysis ? m_analysis->votes : QList<IndicatorVote>());
        m_indicatorModel->setRecords(m_analysis ? m_analysis->indicatorValues() : QList<IndicatorValue>());
        Q_EMIT analysisChanged();
    }
    if (m_candles.revision() != shown.candlesRevision) {
        shown.candlesRevision = m_candles.revision();
        Q_EMIT candlesChanged();
    }
    if (m_positions != shown.positions) {
        shown.positions = m_positions;
        m_positionModel->setRecords(m_positions);
        Q_EMIT positionsChanged();
    }
    if (m_pendingOrders != shown.pendingOrders) {
        shown.pendingOrders = m_pendingOrders;
        m_pendingOrderModel->setRecords(m_pendingOrders);
        Q_EMIT pendingOrdersChanged();
    }
    if (m_history != shown.history) {
        shown.history = m_history;
        m_historyModel->setRecords(m_history);
        Q_EMIT historyChanged();
    }
    if (m_connectionStatus != shown.connectionStatus || m_statusMessage != shown.statusMessage
        || m_errors != shown.errors) {
        shown.connectionStatus = m_connectionStatus;
        shown.statusMessage = m_statusMessage;
        shown.errors = m_errors;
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
    if (m_settings != shown.settings || m_settingsReady != shown.settingsReady) {
        shown.settings = m_settings;
        shown.settingsReady = m_settingsReady;
        Q_EMIT settingsChanged();
    }
    if (m_linesLogged != shown.linesLogged) {
        // Only the lines logged since the last announcement are new; the log keeps at most
        // maxActivityLines of them, and so does the model.
        const auto fresh =
            qsizetype(std::min<quint64>(m_linesLogged - shown.linesLogged, quint64(m_activityLog.size())));
        for (qsizetype i = fresh - 1; i >= 0; --i)
            m_activityModel->prepend(ActivityLine{m_linesLogged - quint64(i), m_activityLog.at(i)}, maxActivityLines);
        shown.linesLogged = m_linesLogged;
        Q_EMIT activityChanged();
    }
    Q_EMIT changed();
}

void TradingProvider::_log(const QString &message)
{
    const QString time = m_clock->now().toLocalTime().time().toString(Qt::ISODate);
    m_activityLog.prepend(time + QStringLiteral("  ") + message);
    ++m_linesLogged;
    if (m_activityLog.size() > maxActivityLines)
        m_activityLog.resize(maxActivityLines);
}

template<typename T>
QCoro::Task<FetchResult<T>> TradingProvider::_load(QString label, std::function<QCoro::Task<T>()> fetch)
{
    FetchResult<T> result{std::move(label), std::nullopt, std::nullopt};
    try {
        result.value = co_await fetch();
    } catch (const std::exception &error) {
        result.error = errorText(error);
    } catch (...) {
        result.error = qml::unexpectedErrorText();
    }
    co_return result;
}

QCoro::Task<> TradingProvider::refresh()
{
    if (m_isRefreshing || m_disposed || !m_inSession)
        co_return;
    m_isRefreshing = true;
    const quint64 session = m_sessionsEnded;
    if (m_connectionStatus == ConnectionStatus::unknown) {
        m_connectionStatus = ConnectionStatus::connecting;
        // A new session or a new backend address: what the last backend showed is no baseline.
        m_eventBaseline = {};
    }
    notify();

    const QPointer<TradingProvider> self(this);
    try {
        const ApiService api = m_api;
        const QString symbol = m_settings.symbol;
        // Every request is on its way before the first answer is awaited.
        auto account = _load<AccountInfo>(QStringLiteral("account"), [api] { return api.account(); });
        auto analysis =
            _load<AnalysisResult>(QStringLiteral("analysis"), [api, symbol] { return api.analysis(symbol); });
        auto candles = _load<QList<Candle>>(QStringLiteral("candles"), [api, symbol] { return api.candles(symbol); });
        auto positions =
            _load<QList<Position>>(QStringLiteral("positions"), [api, symbol] { return api.positions(symbol); });
        auto pendingOrders = _load<QList<PendingOrder>>(QStringLiteral("pending orders"),
                                                        [api, symbol] { return api.pendingOrders(symbol); });
        RefreshResults results;
        results.account = co_await std::move(account);
        results.analysis = co_await std::move(analysis);
        results.candles = co_await std::move(candles);
        results.positions = co_await std::move(positions);
        results.pendingOrders = co_await std::move(pendingOrders);
        if (!self || session != m_sessionsEnded)
            co_return;
        if (m_disposed) {
            // A disposed holder shows nothing and must not start an automated order.
            m_isRefreshing = false;
            co_return;
        }
        if (_storeResults(std::move(results))) {
            co_await _maybeAutoTrade();
            if (!self || session != m_sessionsEnded)
                co_return;
        }
    } catch (const std::exception &error) {
        if (!self || session != m_sessionsEnded)
            co_return;
        m_connectionStatus = ConnectionStatus::error;
        m_statusMessage = errorText(error);
    } catch (...) {
        if (!self || session != m_sessionsEnded)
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
    const auto ticketsOf = [](const auto &items) {
        QSet<qint64> tickets;
        for (const auto &item : items)
            tickets.insert(item.ticket);
        return tickets;
    };
    // The first failure names the cause well enough; the status text repeats it for every load.
    const QString why = m_errors.isEmpty() ? m_statusMessage.value_or(QString()) : m_errors.constFirst().second;
    // After a partial refresh the lists may be of different moments: a fill would look like a
    // pending order gone while the positions are still the old ones. Tickets are compared
    // between complete refreshes only.
    const bool complete = m_connectionStatus == ConnectionStatus::connected;
    TradingSnapshot now{complete ? ticketsOf(m_positions) : m_eventBaseline.positionTickets,
                        complete ? ticketsOf(m_pendingOrders) : m_eventBaseline.pendingTickets,
                        trading_events::reachAfter(m_eventBaseline.reach, m_connectionStatus), why};
    // The order staged in this refresh came after its lists were loaded; it may fill before the
    // next refresh sees it pending.
    if (m_stagedTicket)
        now.pendingTickets.insert(*std::exchange(m_stagedTicket, std::nullopt));
    QList<TradingEvent> events;
    if (m_stagedOrderLine)
        events.append(trading_events::autoTradeStaged(*std::exchange(m_stagedOrderLine, std::nullopt)));
    events.append(trading_events::between(m_eventBaseline, now, m_closedHere));
    // A ticket closed here has done its job once it is gone from both lists.
    m_closedHere.intersect(now.positionTickets | now.pendingTickets);
    m_eventBaseline = std::move(now);
    if (events.isEmpty() || m_disposed)
        return;
    Q_EMIT tradingEvents(events);
    for (const TradingEvent &event : std::as_const(events)) {
        if (event.kind != TradingEventKind::backendUnreachable && event.kind != TradingEventKind::backendReachable)
            Q_EMIT tradeNews(event.body);
    }
}

bool TradingProvider::_storeResults(RefreshResults results)
{
    m_errors.clear();
    const auto noteFailure = [this](const auto &result) {
        if (!result.succeeded())
            m_errors.append({result.label, *result.error});
    };
    noteFailure(results.account);
    noteFailure(results.analysis);
    noteFailure(results.candles);
    noteFailure(results.positions);
    noteFailure(results.pendingOrders);

    // A failed load keeps the field's last good value, so the screens keep showing it, marked
    // as old once it has not loaded for a while.
    const QDateTime now = m_clock->now();
    if (results.account.value) {
        m_account = std::move(results.account.value);
        m_loadedAt.account = now;
    }
    if (results.analysis.value) {
        m_analysis = std::move(results.analysis.value);
        m_loadedAt.analysis = now;
    }
    if (results.candles.value) {
        // The same bars again keep their series: a still market then redraws no chart.
        if (*results.candles.value != m_candles.candles())
            m_candles = CandleSeries(std::move(*results.candles.value), m_candles.revision() + 1);
        m_loadedAt.candles = now;
    }
    if (results.positions.value) {
        m_positions = std::move(*results.positions.value);
        m_loadedAt.positions = now;
    }
    if (results.pendingOrders.value) {
        m_pendingOrders = std::move(*results.pendingOrders.value);
        m_loadedAt.pendingOrders = now;
    }
    m_staleness = Staleness::at(m_loadedAt, now, std::chrono::seconds(m_settings.pollIntervalSeconds));

    if (m_errors.size() == loadCount)
        m_connectionStatus = ConnectionStatus::error;
    else if (m_errors.isEmpty())
        m_connectionStatus = ConnectionStatus::connected;
    else
        m_connectionStatus = ConnectionStatus::degraded;

    QStringList parts;
    for (const auto &[label, text] : std::as_const(m_errors))
        parts.append(label + QStringLiteral(": ") + text);
    m_statusMessage = parts.join(separator);
    return m_errors.isEmpty();
}

QCoro::Task<> TradingProvider::_maybeAutoTrade()
{
    // The stamps belong to the backend and symbol the request goes to, even if the settings
    // change while it runs.
    const AppSettings settings = m_settings;
    const AutoTradePolicy policy = m_autoTrade;
    if (!policy.mayAsk(settings, !m_positions.isEmpty(), !m_pendingOrders.isEmpty()))
        co_return;
    policy.noteAttempt(settings);
    const QPointer<TradingProvider> self(this);
    const quint64 session = m_sessionsEnded;
    Json reply;
    try {
        reply = co_await m_api.createElitePendingOrder(settings.symbol);
    } catch (const ApiException &error) {
        if (self && session == m_sessionsEnded)
            _log(AutoTradePolicy::failureLine(error.detail()));
        co_return;
    }
    // A malformed answer is not handled here: its error reaches the refresh.
    const EliteOrderAnswer answer = EliteOrderAnswer::fromJson(reply);
    // A staged order starts the cool-down even when the holder is gone by now.
    const std::optional<QString> line = policy.noteAnswer(settings, answer);
    if (!self)
        co_return;
    // A sign-out meanwhile took the session's log with it; a staged order still started the
    // cool-down.
    if (line && session == m_sessionsEnded) {
        _log(*line);
        if (answer.staged) {
            m_stagedOrderLine = *line;
            bool known = false;
            const qint64 ticket = answer.ticket.toLongLong(&known);
            if (known)
                m_stagedTicket = ticket;
        }
    }
}

void TradingProvider::setAutoTradeEnabled(bool enabled)
{
    m_settings = m_settings.copyWith({.autoTradeEnabled = enabled});
    _log(enabled ? QStringLiteral("Auto-trade ENABLED") : QStringLiteral("Auto-trade disabled"));
    notify();
}

QCoro::Task<TradeResponse> TradingProvider::placeManualTrade(QString action)
{
    const AppSettings settings = m_settings;
    const QPointer<TradingProvider> self(this);
    const quint64 session = m_sessionsEnded;
    const TradeResponse response =
        co_await m_api.placeTrade(action, QStringLiteral("manual"), QStringLiteral("manual"), settings.symbol,
                                  settings.slPips, settings.tpPips, settings.lotSize);
    if (!self || session != m_sessionsEnded)
        co_return response;
    if (!response.success) {
        _log(QStringLiteral("Manual ") + action + QStringLiteral(" rejected: ") + response.message);
    } else {
        const QString ticket = response.ticket ? QString::number(*response.ticket) : QStringLiteral("null");
        const QString price = response.price ? format::shortestReal(*response.price) : QStringLiteral("null");
        _log(QStringLiteral("Manual ") + action + QStringLiteral(" executed: ticket #") + ticket + QStringLiteral(" @ ")
             + price);
    }
    co_await refresh();
    co_return response;
}

QCoro::Task<bool> TradingProvider::closePosition(qint64 ticket)
{
    // Noted before the request leaves: a refresh under way may already see the position gone.
    m_closedHere.insert(ticket);
    return _settleTicketAction(m_api.closePosition(ticket), QStringLiteral("Closed position #"),
                               QStringLiteral("Failed to close position #"), ticket);
}

QCoro::Task<bool> TradingProvider::cancelPendingOrder(qint64 ticket)
{
    // A backend that cannot be reached raises ConnectionError here, which is not caught: the
    // caller learns that the order may still be live, rather than a plain refusal.
    m_closedHere.insert(ticket);
    return _settleTicketAction(m_api.cancelPendingOrder(ticket), QStringLiteral("Canceled pending order #"),
                               QStringLiteral("Failed to cancel pending order #"), ticket);
}

QCoro::Task<bool> TradingProvider::_settleTicketAction(QCoro::Task<bool> request, QString doneText, QString failedText,
                                                       qint64 ticket)
{
    const QPointer<TradingProvider> self(this);
    const quint64 session = m_sessionsEnded;
    bool done = false;
    try {
        done = co_await request;
    } catch (const ApiException &error) {
        if (self && session == m_sessionsEnded) {
            m_statusMessage = error.detail();
            notify();
        }
        co_return false;
    }
    if (!self || session != m_sessionsEnded)
        co_return done;
    // A refusal leaves the ticket open; if the broker closes it later, that is news again. A
    // request that failed on the way may still have closed it, so its ticket stays noted.
    if (!done)
        m_closedHere.remove(ticket);
    _log((done ? doneText : failedText) + QString::number(ticket));
    co_await refresh();
    co_return done;
}

QCoro::Task<> TradingProvider::refreshHistory()
{
    const QPointer<TradingProvider> self(this);
    const quint64 session = m_sessionsEnded;
    QList<HistoryTrade> trades;
    try {
        trades = co_await m_api.history();
    } catch (const ApiException &error) {
        if (self && session == m_sessionsEnded) {
            m_statusMessage = error.detail();
            notify();
        }
        co_return;
    }
    if (!self || session != m_sessionsEnded)
        co_return;
    m_history = std::move(trades);
    notify();
}

QCoro::Task<> TradingProvider::updateSettings(AppSettings settings)
{
    const bool urlChanged = settings.backendUrl != m_settings.backendUrl;
    const bool intervalChanged = settings.pollIntervalSeconds != m_settings.pollIntervalSeconds;
    m_settings = settings;
    const QPointer<TradingProvider> self(this);
    co_await m_settingsService.save(std::move(settings));
    if (!self)
        co_return;
    if (urlChanged) {
        m_api = ApiService(m_settings.backendUrl);
        m_connectionStatus = ConnectionStatus::unknown;
    }
    if (intervalChanged)
        _startTimer();
    notify();
    refresh();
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

bool storeResults(TradingProvider &provider, RefreshResults results)
{
    return provider._storeResults(std::move(results));
}

} // namespace brevenor::detail
