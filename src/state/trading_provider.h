// SPDX-License-Identifier: MIT
#pragma once

#include "models/keyed_list_model.h"
#include "records/account_info.h"
#include "records/analysis.h"
#include "records/app_settings.h"
#include "records/candle.h"
#include "records/candle_series.h"
#include "records/position.h"
#include "services/api_service.h"
#include "services/clock.h"
#include "services/timer_source.h"
#include "state/activity_log.h"
#include "state/auto_trade_policy.h"
#include "state/connection_status.h"
#include "state/event_tracker.h"
#include "state/session_guard.h"
#include "state/settings_holder.h"
#include "state/trading_events.h"
#include "state/trading_feeds.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QJSEngine;
class QQmlEngine;

namespace brevenor {

class AuthProvider;
class PreferenceStoreError;
class TradingProvider;

namespace detail {
bool storeResults(TradingProvider &provider, TradingFeeds::Answers answers);
}

// Everything the client knows about the trading backend: settings in force, the latest
// account, analysis, candles, positions and pending orders, the trade history, the connection
// status and the activity log. A periodic refresh keeps it current; screens read it and call
// its operations. Every change is announced once through changed(), and each concern that really
// changed also through its own signal, which is what views bind to: a refresh that moves one
// price re-evaluates what shows that price and nothing else. Lists reach views as models keyed by
// ticket or name, so a row that stays keeps its delegate.
class TradingProvider : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(
        brevenor::connection::ConnectionStatus connectionStatus READ connectionStatus NOTIFY connectionStatusChanged)
    // The status text, which hasStatusMessage tells from none at all.
    Q_PROPERTY(QString statusMessage READ statusMessageText NOTIFY connectionStatusChanged)
    Q_PROPERTY(bool hasStatusMessage READ hasStatusMessage NOTIFY connectionStatusChanged)
    // Whether the candles of the last refresh failed to load, and why.
    Q_PROPERTY(bool candlesFailed READ candlesFailed NOTIFY connectionStatusChanged)
    Q_PROPERTY(QString candlesError READ candlesError NOTIFY connectionStatusChanged)
    // Why each feed's last load failed, under the name of the property that shows it, e.g.
    // failures.positions; empty while it loads. A plain value to QML, as staleness is.
    Q_PROPERTY(QVariant failures READ qmlFailures NOTIFY connectionStatusChanged)
    // Why the last history load failed; empty once one succeeds.
    Q_PROPERTY(QString historyError READ historyError NOTIFY connectionStatusChanged)
    Q_PROPERTY(bool hasAccount READ hasAccount NOTIFY accountChanged)
    Q_PROPERTY(brevenor::AccountInfo account READ qmlAccount NOTIFY accountChanged)
    Q_PROPERTY(bool hasAnalysis READ hasAnalysis NOTIFY analysisChanged)
    Q_PROPERTY(brevenor::AnalysisResult analysis READ qmlAnalysis NOTIFY analysisChanged)
    Q_PROPERTY(brevenor::KeyedListModel *votes READ voteModel CONSTANT)
    Q_PROPERTY(brevenor::KeyedListModel *indicators READ indicatorModel CONSTANT)
    Q_PROPERTY(brevenor::CandleSeries candles READ candleSeries NOTIFY candlesChanged)
    Q_PROPERTY(brevenor::KeyedListModel *positions READ positionModel CONSTANT)
    Q_PROPERTY(brevenor::KeyedListModel *pendingOrders READ pendingOrderModel CONSTANT)
    Q_PROPERTY(brevenor::KeyedListModel *history READ historyModel CONSTANT)
    // Newest line first.
    Q_PROPERTY(brevenor::KeyedListModel *activity READ activityModel CONSTANT)
    Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY isRefreshingChanged)
    // Which figures on screen have not loaded for a while, and since when: the age mark of each
    // feed under the name of the property that shows it, e.g. staleness.candles. A plain value
    // to QML, whose tools know no keys of a map; a mistyped key is an undefined text, which the
    // screens' tests report.
    Q_PROPERTY(QVariant staleness READ qmlStaleness NOTIFY stalenessChanged)
    // False until init has read the stored settings; until then the settings are the defaults.
    Q_PROPERTY(bool settingsReady READ settingsReady NOTIFY settingsChanged)

    Q_PROPERTY(QString backendUrl READ backendUrl NOTIFY settingsChanged)
    Q_PROPERTY(QString centralApiUrl READ centralApiUrl NOTIFY settingsChanged)
    Q_PROPERTY(QString symbol READ symbol NOTIFY settingsChanged)
    Q_PROPERTY(double lotSize READ lotSize NOTIFY settingsChanged)
    Q_PROPERTY(double slPips READ slPips NOTIFY settingsChanged)
    Q_PROPERTY(double tpPips READ tpPips NOTIFY settingsChanged)
    Q_PROPERTY(int pollIntervalSeconds READ pollIntervalSeconds NOTIFY settingsChanged)
    Q_PROPERTY(int autoTradeCooldownMinutes READ autoTradeCooldownMinutes NOTIFY settingsChanged)
    Q_PROPERTY(bool autoTradeEnabled READ autoTradeEnabled NOTIFY settingsChanged)

public:
    using ConnectionStatus = brevenor::ConnectionStatus;

    // The failed loads of the last refresh, label to text, in the order the feeds are listed.
    using ErrorList = FeedErrors;

    static constexpr int maxActivityLines = ActivityLog::maxLines;

    // Loads nothing and starts nothing; init() does. Until then the defaults are in force.
    // The clock has no default: Qt 6.4 makes a default-constructible QML singleton with plain
    // `new` and never calls create(), which would leave init unstarted.
    // Without a settings holder the trading holder makes its own, which init() loads.
    explicit TradingProvider(std::shared_ptr<const Clock> clock,
                             std::shared_ptr<TimerSource> timers = TimerSource::system(),
                             SettingsHolder *settings = nullptr, QObject *parent = nullptr);

    // The QML registry's creation step, with the other holders' in holder_wiring.cpp: construct,
    // wire, then start init() without waiting for it.
    static TradingProvider *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    // Loads the settings unless they are in; once they are, the holder makes the backend client
    // and starts polling with a first refresh.
    QCoro::Task<> init();
    // One refresh cycle; never raises. A call while another runs returns at once, and so does a
    // call before the stored settings are in, which would go to the default address: the first
    // refresh follows them anyway.
    QCoro::Task<> refresh();
    // Cancels the timer; from then on nothing is notified and no refresh starts.
    void dispose();

    // What the holder knows belongs to whoever is signed in. A sign-out ends that session: the
    // polling stops and auto-trade is switched off, with its usual log line. Answers that arrive
    // for an ended session are stored and logged nowhere; an operation that awaits one still
    // learns its outcome. The next sign-in begins a new session: every figure, list, status and
    // log line of the last one is forgotten before any of its screens exist. Its polling starts,
    // with a first refresh, once its screens show, which is after its disclaimer was accepted.
    // The auto-trade time stamps stay: the backend's cool-down and throttle outlive a sign-out.
    void endSession();
    void beginSession();
    // Called by the root navigation as it shows. The first session's holder is made by that
    // navigation, so its screens show from the start.
    Q_INVOKABLE void showSession();
    // Ends and begins sessions as `auth` signs users out and in.
    void followSignIn(const AuthProvider *auth);

    QCoro::Task<TradeResponse> placeManualTrade(QString action);
    QCoro::Task<bool> closePosition(qint64 ticket);
    QCoro::Task<bool> cancelPendingOrder(qint64 ticket);
    // Before the stored settings are in, the load waits for them.
    QCoro::Task<> refreshHistory();
    // Stores the settings through the settings holder; the holder follows them from there.
    QCoro::Task<> updateSettings(AppSettings settings);
    Q_INVOKABLE void setAutoTradeEnabled(bool enabled);

    // The operations QML awaits. Each gives {ok, value, error} instead of raising, e.g.
    // TradingProvider.qmlClosePosition(ticket).then(r => r.ok ? r.value : r.error).
    Q_INVOKABLE QCoro::QmlTask qmlRefresh();
    Q_INVOKABLE QCoro::QmlTask qmlPlaceManualTrade(const QString &action);
    Q_INVOKABLE QCoro::QmlTask qmlClosePosition(qint64 ticket);
    Q_INVOKABLE QCoro::QmlTask qmlCancelPendingOrder(qint64 ticket);
    Q_INVOKABLE QCoro::QmlTask qmlRefreshHistory();

    const AppSettings &settings() const { return m_settingsHolder->settings(); }
    ConnectionStatus connectionStatus() const { return m_connectionStatus; }
    const std::optional<QString> &statusMessage() const { return m_statusMessage; }
    ErrorList errors() const { return m_feeds.errors(); }
    bool candlesFailed() const { return m_feeds.get<feeds::Candles>().error.has_value(); }
    QString candlesError() const { return m_feeds.get<feeds::Candles>().error.value_or(QString()); }
    const std::optional<AccountInfo> &account() const { return m_feeds.get<feeds::Account>().value; }
    const std::optional<AnalysisResult> &analysis() const { return m_feeds.get<feeds::Analysis>().value; }
    const QList<Candle> &candles() const { return candleSeries().candles(); }
    const CandleSeries &candleSeries() const { return m_feeds.get<feeds::Candles>().value; }
    const QVariantMap &staleness() const { return m_staleness; }
    QVariant qmlFailures() const { return m_feeds.failures(); }
    const QString &historyError() const { return m_historyError; }
    QVariant qmlStaleness() const { return m_staleness; }
    const QList<Position> &positions() const { return m_feeds.get<feeds::Positions>().value; }
    const QList<PendingOrder> &pendingOrders() const { return m_feeds.get<feeds::PendingOrders>().value; }
    const QList<HistoryTrade> &history() const { return m_history; }
    const QStringList &activityLog() const { return m_activity.lines(); }
    bool isRefreshing() const { return m_isRefreshing; }
    KeyedListModel *voteModel() const { return m_voteModel; }
    KeyedListModel *indicatorModel() const { return m_indicatorModel; }
    KeyedListModel *positionModel() const { return m_positionModel; }
    KeyedListModel *pendingOrderModel() const { return m_pendingOrderModel; }
    KeyedListModel *historyModel() const { return m_historyModel; }
    KeyedListModel *activityModel() const { return m_activity.model(); }
    bool settingsReady() const { return m_settingsHolder->ready(); }
    SettingsHolder *settingsHolder() const { return m_settingsHolder; }

    QString backendUrl() const { return settings().backendUrl; }
    QString centralApiUrl() const { return settings().centralApiUrl; }
    QString symbol() const { return settings().symbol; }
    double lotSize() const { return settings().lotSize; }
    double slPips() const { return settings().slPips; }
    double tpPips() const { return settings().tpPips; }
    int pollIntervalSeconds() const { return settings().pollIntervalSeconds; }
    int autoTradeCooldownMinutes() const { return settings().autoTradeCooldownMinutes; }
    bool autoTradeEnabled() const { return settings().autoTradeEnabled; }

    // The auto-trade stamps of the backend and symbol in force, as the preference store holds
    // them; absent until the first request of each kind to that pair.
    std::optional<QDateTime> lastAutoTradeAt() const { return m_autoTrade.lastAutoTradeAt(settings()); }
    std::optional<QDateTime> lastEliteAttemptAt() const { return m_autoTrade.lastEliteAttemptAt(settings()); }

    // Whether the holder polls, and every how long; the period stays as it was when polling stops.
    struct Polling
    {
        bool active = false;
        std::chrono::milliseconds period{0};
    };
    const Polling &polling() const { return m_polling; }

Q_SIGNALS:
    // Once for every change of any kind.
    void changed();
    // With changed(), each when its own concern's value really changed.
    void accountChanged();
    void analysisChanged();
    void candlesChanged();
    void connectionStatusChanged();
    void isRefreshingChanged();
    void stalenessChanged();
    void settingsChanged();
    // At the end of a refresh that saw something a trader away from the window should hear of:
    // an order staged by auto-trade, a fill, a close outside this app, the backend lost or back.
    // At most one event of each kind.
    void tradingEvents(const QList<brevenor::Notice> &events);
    // The same refresh's news of trades (staged, filled, closed outside this app) in one sentence
    // each, for a screen reader; the connection has its own banner.
    void tradeNews(const QString &text);

private:
    friend bool detail::storeResults(TradingProvider &provider, TradingFeeds::Answers answers);

    // The store step of a refresh: the feeds, status and status text from their answers. Gives
    // true when every load succeeded.
    bool storeAnswers(TradingFeeds::Answers answers);
    // Logs each ticket of `loaded` that was listed on another side in `held`: it comes back as a
    // new row, and the log says why.
    template<typename Record>
    void noteSideChanges(const QList<Record> &held, const std::optional<QList<Record>> &loaded, const QString &what);
    // Acts on the settings in force: a new backend address starts over, a new period restarts
    // the polling, and the first settings start it.
    void followSettings();
    void startPolling();
    void stopPolling();
    void logLine(const QString &message);
    QCoro::Task<> maybeAutoTrade();
    // Switches auto-trade off because its stamps could not be stored, with a log line and a
    // notice that say so.
    void stopAutoTrade(const PreferenceStoreError &error);
    // Close and cancel share their handling: a refusal is logged and refreshed, an ApiException
    // becomes the status text and false, anything else reaches the caller.
    QCoro::Task<bool> settleTicketAction(QCoro::Task<bool> request, QString doneText, QString failedText,
                                         qint64 ticket);

    // Made before a co_await: afterwards, whether this holder and its session are still there.
    SessionGuard guard() const { return SessionGuard(this, m_sessionsEnded); }
    void notify();
    void startInit();
    // Compares the refresh that just ended with the one before and emits tradingEvents().
    void reportEvents();

    // Emits the signal of each concern that differs from what was last announced, bringing the
    // list models up to date on the way, and then changed().
    void announce();
    // The rows of every list model the views read.
    qsizetype rowsShown() const;
    // So many rows gone at once are worth handing their memory back for: about a megabyte with
    // their answers, and a heap walk costs a few milliseconds.
    static constexpr qsizetype largeRelease = 500;
    // Shows a feed's new value through the QML property named `propertyName`: a list through
    // its model, anything else by the property's NOTIFY signal.
    template<typename Value>
    void showFeed(const char *propertyName, const Value &value);
    QString statusMessageText() const { return m_statusMessage.value_or(QString()); }
    bool hasStatusMessage() const { return m_statusMessage.has_value(); }
    bool hasAccount() const { return account().has_value(); }
    AccountInfo qmlAccount() const { return account().value_or(AccountInfo()); }
    bool hasAnalysis() const { return analysis().has_value(); }
    AnalysisResult qmlAnalysis() const { return analysis().value_or(AnalysisResult()); }

    std::shared_ptr<const Clock> m_clock;
    // A parent's or the caller's.
    SettingsHolder *m_settingsHolder;
    // The settings the holder last acted on, and whether it has acted on the stored ones yet.
    AppSettings m_applied = AppSettings::defaults;
    bool m_storedSettingsFollowed = false;
    ApiService m_api{AppSettings::defaults.backendUrl};
    ConnectionStatus m_connectionStatus = ConnectionStatus::unknown;
    std::optional<QString> m_statusMessage;
    TradingFeeds m_feeds;
    QVariantMap m_staleness = TradingFeeds::unmarked();
    QList<HistoryTrade> m_history;
    QString m_historyError;
    AutoTradePolicy m_autoTrade;
    std::shared_ptr<TimerSource> m_timers;
    std::unique_ptr<TimerSource::Timer> m_pollTimer;
    Polling m_polling;
    bool m_isRefreshing = false;
    bool m_disposed = false;
    bool m_inSession = true;
    // Whether the screens of the session show.
    bool m_sessionShown = true;
    // A history load asked for before the stored settings were in.
    bool m_historyWanted = false;
    // Counts ended sessions, so that an answer which outlives its session is recognised.
    quint64 m_sessionsEnded = 0;

    EventTracker m_events;

    // Owned by the holder as their parent.
    KeyedListModel *m_voteModel;
    KeyedListModel *m_indicatorModel;
    KeyedListModel *m_positionModel;
    KeyedListModel *m_pendingOrderModel;
    KeyedListModel *m_historyModel;
    ActivityLog m_activity;

    // What the views were last told, each concern as it was announced.
    struct Announced
    {
        TradingFeeds::Revisions feeds{};
        QList<HistoryTrade> history;
        ConnectionStatus connectionStatus = ConnectionStatus::unknown;
        std::optional<QString> statusMessage;
        ErrorList errors;
        QString historyError;
        bool isRefreshing = false;
        QVariantMap staleness = TradingFeeds::unmarked();
        AppSettings settings = AppSettings::defaults;
        bool settingsReady = false;
    };
    Announced m_announced;
};

} // namespace brevenor
