#pragma once

#include "models/account_info.h"
#include "models/analysis.h"
#include "models/app_settings.h"
#include "models/candle.h"
#include "models/position.h"
#include "providers/trading_candle_series.h"
#include "providers/trading_fetch_result.h"
#include "services/api_service.h"
#include "services/clock.h"
#include "services/settings_service.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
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

// Everything the client knows about the trading backend: settings in force, the latest
// account, analysis, candles, positions and pending orders, the trade history, the connection
// status and the activity log. A periodic refresh keeps it current; screens read it and call
// its operations, and every change reaches them through the one changed() signal.
class TradingProvider : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(ConnectionStatus connectionStatus READ connectionStatus NOTIFY changed)
    // The status by its name ("unknown", "connecting", "connected", "degraded", "error"): QML
    // cannot reach enum values that start with a lower-case letter.
    Q_PROPERTY(QString connectionStatusName READ connectionStatusName NOTIFY changed)
    Q_PROPERTY(QVariant statusMessage READ qmlStatusMessage NOTIFY changed)
    Q_PROPERTY(QVariantMap errors READ qmlErrors NOTIFY changed)
    Q_PROPERTY(QVariant account READ qmlAccount NOTIFY changed)
    Q_PROPERTY(QVariant analysis READ qmlAnalysis NOTIFY changed)
    Q_PROPERTY(brevenor::CandleSeries candles READ candleSeries NOTIFY changed)
    Q_PROPERTY(QVariantList positions READ qmlPositions NOTIFY changed)
    Q_PROPERTY(QVariantList pendingOrders READ qmlPendingOrders NOTIFY changed)
    Q_PROPERTY(QVariantList history READ qmlHistory NOTIFY changed)
    Q_PROPERTY(QStringList activityLog READ activityLog NOTIFY changed)
    Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY changed)
    // False until init has read the stored settings; until then the settings are the defaults.
    Q_PROPERTY(bool settingsReady READ settingsReady NOTIFY changed)

    Q_PROPERTY(QString backendUrl READ backendUrl NOTIFY changed)
    Q_PROPERTY(QString centralApiUrl READ centralApiUrl NOTIFY changed)
    Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
    Q_PROPERTY(double lotSize READ lotSize NOTIFY changed)
    Q_PROPERTY(double slPips READ slPips NOTIFY changed)
    Q_PROPERTY(double tpPips READ tpPips NOTIFY changed)
    Q_PROPERTY(int pollIntervalSeconds READ pollIntervalSeconds NOTIFY changed)
    Q_PROPERTY(int autoTradeCooldownMinutes READ autoTradeCooldownMinutes NOTIFY changed)
    Q_PROPERTY(bool autoTradeEnabled READ autoTradeEnabled NOTIFY changed)

public:
    enum class ConnectionStatus { unknown, connecting, connected, degraded, error };
    Q_ENUM(ConnectionStatus)

    // The failed loads of the last refresh, label to text, in the order the loads are listed.
    using ErrorList = QList<std::pair<QString, QString>>;

    static constexpr int maxActivityLines = 200;

    // Loads nothing and starts nothing; init() does. Until then the defaults are in force.
    // The clock has no default: Qt 6.4 makes a default-constructible QML singleton with plain
    // `new` and never calls create(), which would leave init unstarted.
    explicit TradingProvider(std::shared_ptr<const Clock> clock, QObject *parent = nullptr);

    // The QML registry's creation step: construct, then start init() without waiting for it.
    static TradingProvider *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    // Loads the settings, makes the backend client, starts the timer and the first refresh.
    QCoro::Task<> init();
    // One refresh cycle; never raises. A call while another runs returns at once.
    QCoro::Task<> refresh();
    // Cancels the timer; from then on nothing is notified and no refresh starts.
    void dispose();

    // What the holder knows belongs to whoever is signed in. A sign-out ends that session: the
    // polling stops and auto-trade is switched off, with its usual log line. Answers that arrive
    // for an ended session are stored and logged nowhere; an operation that awaits one still
    // learns its outcome. The next sign-in begins a new session: every figure, list, status and
    // log line of the last one is forgotten before any of its screens exist, and polling starts
    // with a first refresh. The auto-trade time stamps stay: the backend's cool-down and throttle
    // outlive a sign-out.
    void endSession();
    void beginSession();
    // Ends and begins sessions as `auth` signs users out and in.
    void followSignIn(const AuthProvider *auth);

    QCoro::Task<TradeResponse> placeManualTrade(QString action);
    QCoro::Task<bool> closePosition(qint64 ticket);
    QCoro::Task<bool> cancelPendingOrder(qint64 ticket);
    QCoro::Task<> refreshHistory();
    QCoro::Task<> updateSettings(AppSettings settings);
    Q_INVOKABLE void setAutoTradeEnabled(bool enabled);

    // The operations QML awaits. Each gives {ok, value, error} instead of raising, e.g.
    // TradingProvider.qmlClosePosition(ticket).then(r => r.ok ? r.value : r.error).
    Q_INVOKABLE QCoro::QmlTask qmlRefresh();
    Q_INVOKABLE QCoro::QmlTask qmlPlaceManualTrade(const QString &action);
    Q_INVOKABLE QCoro::QmlTask qmlClosePosition(qint64 ticket);
    Q_INVOKABLE QCoro::QmlTask qmlCancelPendingOrder(qint64 ticket);
    Q_INVOKABLE QCoro::QmlTask qmlRefreshHistory();
    // `changes` names the fields to replace, like {lotSize: 0.05}; the rest stay as they are.
    Q_INVOKABLE QCoro::QmlTask qmlUpdateSettings(const QVariantMap &changes);

    const AppSettings &settings() const { return m_settings; }
    ConnectionStatus connectionStatus() const { return m_connectionStatus; }
    QString connectionStatusName() const;
    const std::optional<QString> &statusMessage() const { return m_statusMessage; }
    const ErrorList &errors() const { return m_errors; }
    const std::optional<AccountInfo> &account() const { return m_account; }
    const std::optional<AnalysisResult> &analysis() const { return m_analysis; }
    const QList<Candle> &candles() const { return m_candles.candles(); }
    const CandleSeries &candleSeries() const { return m_candles; }
    const QList<Position> &positions() const { return m_positions; }
    const QList<PendingOrder> &pendingOrders() const { return m_pendingOrders; }
    const QList<HistoryTrade> &history() const { return m_history; }
    const QStringList &activityLog() const { return m_activityLog; }
    bool isRefreshing() const { return m_isRefreshing; }
    bool settingsReady() const { return m_settingsReady; }

    QString backendUrl() const { return m_settings.backendUrl; }
    QString centralApiUrl() const { return m_settings.centralApiUrl; }
    QString symbol() const { return m_settings.symbol; }
    double lotSize() const { return m_settings.lotSize; }
    double slPips() const { return m_settings.slPips; }
    double tpPips() const { return m_settings.tpPips; }
    int pollIntervalSeconds() const { return m_settings.pollIntervalSeconds; }
    int autoTradeCooldownMinutes() const { return m_settings.autoTradeCooldownMinutes; }
    bool autoTradeEnabled() const { return m_settings.autoTradeEnabled; }

    // Absent until the first request of each kind; kept in memory only.
    const std::optional<QDateTime> &lastAutoTradeAt() const { return m_lastAutoTradeAt; }
    const std::optional<QDateTime> &lastEliteAttemptAt() const { return m_lastEliteAttemptAt; }

    // The refresh timer, for checks of its period and state.
    const QTimer &refreshTimer() const { return m_timer; }

    // The store step of a refresh: errors, fields, status and status text from the five
    // results. Gives true when every load succeeded. Public so the benchmark can time it alone.
    bool _storeResults(RefreshResults results);

Q_SIGNALS:
    void changed();

private:
    void _startTimer();
    void _log(const QString &message);
    QCoro::Task<> _maybeAutoTrade();
    // Close and cancel share their handling: a refusal is logged and refreshed, an ApiException
    // becomes the status text and false, anything else reaches the caller.
    QCoro::Task<bool> _settleTicketAction(QCoro::Task<bool> request, QString doneText, QString failedText, qint64 ticket);
    template<typename T>
    static QCoro::Task<FetchResult<T>> _load(QString label, std::function<QCoro::Task<T>()> fetch);

    void notify();
    void startInit();

    QVariant qmlStatusMessage() const;
    QVariantMap qmlErrors() const;
    QVariant qmlAccount() const { return m_qmlAccount; }
    QVariant qmlAnalysis() const { return m_qmlAnalysis; }
    QVariantList qmlPositions() const { return m_qmlPositions; }
    QVariantList qmlPendingOrders() const { return m_qmlPendingOrders; }
    QVariantList qmlHistory() const { return m_qmlHistory; }

    std::shared_ptr<const Clock> m_clock;
    SettingsService m_settingsService;
    AppSettings m_settings = AppSettings::defaults;
    ApiService m_api{AppSettings::defaults.backendUrl};
    ConnectionStatus m_connectionStatus = ConnectionStatus::unknown;
    std::optional<QString> m_statusMessage;
    ErrorList m_errors;
    std::optional<AccountInfo> m_account;
    std::optional<AnalysisResult> m_analysis;
    CandleSeries m_candles;
    QList<Position> m_positions;
    QList<PendingOrder> m_pendingOrders;
    QList<HistoryTrade> m_history;
    std::optional<QDateTime> m_lastAutoTradeAt;
    std::optional<QDateTime> m_lastEliteAttemptAt;
    QStringList m_activityLog;
    QTimer m_timer;
    bool m_isRefreshing = false;
    bool m_settingsReady = false;
    bool m_disposed = false;
    bool m_inSession = true;
    // Counts ended sessions, so that an answer which outlives its session is recognised.
    quint64 m_sessionsEnded = 0;

    // The records in the form QML reads, rebuilt when a record is stored rather than on every
    // read, since every binding reads them again after each notification.
    QVariant m_qmlAccount;
    QVariant m_qmlAnalysis;
    QVariantList m_qmlPositions;
    QVariantList m_qmlPendingOrders;
    QVariantList m_qmlHistory;
};

} // namespace brevenor
