// SPDX-License-Identifier: MIT
#pragma once

#include "format/format.h"
#include "records/account_info.h"
#include "records/analysis.h"
#include "records/candle.h"
#include "records/candle_series.h"
#include "records/position.h"
#include "services/api_exception.h"
#include "services/api_service.h"
#include "services/http_client.h"
#include "services/http_client_detail.h"
#include "state/connection_status.h"
#include "state/qml_outcome.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace brevenor {

// The resources every refresh polls, each declared once: the label its failure is reported
// under, the trading holder's QML property that shows it (and the key of its age mark), the
// request that asks the backend for it, how the answer is read, and what the holder keeps of
// it. A property with a NOTIFY signal hears of every change of the value; a list's property is
// its model, which takes the new rows.
// A kind may say how an answer is kept (keep) and what a new session starts from (cleared);
// otherwise the answer replaces the value and a new session starts from an empty one.
namespace feeds {

using Json = nlohmann::ordered_json;

struct Account
{
    static constexpr char label[] = "account";
    static constexpr char property[] = "account";
    using Loaded = AccountInfo;
    using Value = std::optional<AccountInfo>;
    static HttpCall request(const QString &) { return {.path = QStringLiteral("/account")}; }
    static Loaded read(const Json &answer) { return AccountInfo::fromJson(answer); }
};

struct Analysis
{
    static constexpr char label[] = "analysis";
    static constexpr char property[] = "analysis";
    using Loaded = AnalysisResult;
    using Value = std::optional<AnalysisResult>;
    static HttpCall request(const QString &symbol) { return {.path = QStringLiteral("/analysis/") + symbol}; }
    static Loaded read(const Json &answer) { return AnalysisResult::fromJson(answer); }
};

struct Candles
{
    static constexpr char label[] = "candles";
    static constexpr char property[] = "candles";
    using Loaded = QList<Candle>;
    using Value = CandleSeries;
    static HttpCall request(const QString &symbol) { return {.path = QStringLiteral("/candles/") + symbol}; }
    static Loaded read(const Json &answer) { return detail::readList<Candle>(answer, "candles"); }
    // The same bars again keep their series: a still market then redraws no chart.
    static void keep(CandleSeries &held, QList<Candle> loaded)
    {
        if (loaded != held.candles())
            held = CandleSeries(std::move(loaded), held.revision() + 1);
    }
    // A new revision even when empty, so that whatever drew the last session's bars lets go.
    static CandleSeries cleared(const CandleSeries &held) { return CandleSeries({}, held.revision() + 1); }
};

struct Positions
{
    static constexpr char label[] = "positions";
    static constexpr char property[] = "positions";
    using Loaded = QList<Position>;
    using Value = QList<Position>;
    static HttpCall request(const QString &symbol)
    {
        return {.path = QStringLiteral("/positions"), .query = HttpCall::Query{{QStringLiteral("symbol"), symbol}}};
    }
    static Loaded read(const Json &answer) { return detail::readList<Position>(answer, "positions"); }
};

struct PendingOrders
{
    static constexpr char label[] = "pending orders";
    static constexpr char property[] = "pendingOrders";
    using Loaded = QList<PendingOrder>;
    using Value = QList<PendingOrder>;
    static HttpCall request(const QString &symbol)
    {
        return {.path = QStringLiteral("/pending-orders"),
                .query = HttpCall::Query{{QStringLiteral("symbol"), symbol}}};
    }
    static Loaded read(const Json &answer) { return detail::readList<PendingOrder>(answer, "pending orders"); }
};

// Asks the backend for one resource of `symbol`, as its kind declares it.
template<typename Kind>
QCoro::Task<typename Kind::Loaded> fetch(const ApiService &api, const QString &symbol = {})
{
    return api.client().send<typename Kind::Loaded>(Kind::request(symbol), &Kind::read);
}

} // namespace feeds

// The age mark of a resource that last loaded at `loadedAt`, or never: "Last updated HH:MM:SS"
// once it has not loaded for more than two poll intervals, and empty while it is current (or
// has never loaded, when there is nothing on screen to mark).
inline QString staleMark(const std::optional<QDateTime> &loadedAt, const QDateTime &now,
                         std::chrono::seconds pollInterval)
{
    if (!loadedAt)
        return {};
    const qint64 ageMs = loadedAt->msecsTo(now);
    const qint64 limitMs = 2 * std::chrono::milliseconds(pollInterval).count();
    return ageMs > limitMs ? format::updatedAt(*loadedAt, now) : QString();
}

// The failed loads of one refresh, label to text, in the order the feeds are listed.
using FeedErrors = QList<std::pair<QString, QString>>;

// All failed: error; none: connected; some: degraded.
constexpr ConnectionStatus statusAfterLoads(std::size_t failed, std::size_t loads)
{
    if (failed == loads)
        return ConnectionStatus::error;
    return failed == 0 ? ConnectionStatus::connected : ConnectionStatus::degraded;
}

// The outcome of one load: a value, or the text of what went wrong.
template<typename K>
struct FeedAnswer
{
    using Kind = K;
    std::optional<typename Kind::Loaded> value;
    std::optional<QString> error;
    // The HTTP status of a failure the backend answered with.
    std::optional<int> errorStatus;
};

// One polled resource as the holder knows it: its last good value, when that loaded, why the
// last refresh could not load it, and a revision that moves on whenever the value changes.
template<typename Kind>
struct Feed
{
    using Value = typename Kind::Value;

    Value value{};
    std::optional<QDateTime> loadedAt;
    std::optional<QString> error;
    std::optional<int> errorStatus;
    quint64 revision = 0;

    // A failed load keeps the last good value, so the screens keep showing it, marked as old
    // once it has not loaded for a while.
    void take(FeedAnswer<Kind> answer, const QDateTime &now)
    {
        error = std::move(answer.error);
        errorStatus = answer.errorStatus;
        if (!answer.value)
            return;
        if constexpr (requires { Kind::keep(value, std::move(*answer.value)); })
            replace([&] { Kind::keep(value, std::move(*answer.value)); });
        else
            replace([&] { value = std::move(*answer.value); });
        loadedAt = now;
    }

    void clear()
    {
        if constexpr (requires { Kind::cleared(value); })
            replace([&] { value = Kind::cleared(value); });
        else
            replace([&] { value = Value{}; });
        loadedAt.reset();
        error.reset();
        errorStatus.reset();
    }

private:
    template<typename Change>
    void replace(Change change)
    {
        const Value before = value;
        change();
        if (!(value == before))
            ++revision;
    }
};

template<typename... Kinds>
class FeedSet
{
public:
    static constexpr std::size_t count = sizeof...(Kinds);
    // One refresh's answers, in the order of the feeds.
    using Answers = std::tuple<FeedAnswer<Kinds>...>;

    template<typename Kind>
    Feed<Kind> &get()
    {
        return std::get<Feed<Kind>>(m_feeds);
    }
    template<typename Kind>
    const Feed<Kind> &get() const
    {
        return std::get<Feed<Kind>>(m_feeds);
    }

    static QStringList labels() { return {QString::fromLatin1(Kinds::label)...}; }

    // The revision of each feed that views were last shown.
    using Revisions = std::array<quint64, count>;

    // Calls show(std::type_identity<Kind>(), feed) for each feed whose value changed since
    // `shown`, in the order of the feeds, and notes it as shown.
    template<typename Show>
    void forEachChanged(Revisions &shown, Show &&show) const
    {
        forEachChanged(shown, show, std::index_sequence_for<Kinds...>());
    }

    // Asks for every feed; every request is on its way before the first answer is awaited.
    // Never raises: a failure is the answer of its feed.
    static QCoro::Task<Answers> load(ApiService api, QString symbol)
    {
        const auto answers = std::make_shared<Answers>();
        std::vector<QCoro::Task<>> loads = start(answers, api, symbol, std::index_sequence_for<Kinds...>());
        for (QCoro::Task<> &running : loads)
            co_await std::move(running);
        co_return std::move(*answers);
    }

    void take(Answers answers, const QDateTime &now)
    {
        std::apply([&](FeedAnswer<Kinds> &...answer) { (get<Kinds>().take(std::move(answer), now), ...); }, answers);
    }

    void clear() { (get<Kinds>().clear(), ...); }

    FeedErrors errors() const
    {
        FeedErrors errors;
        const auto note = [&errors](const char *label, const std::optional<QString> &error) {
            if (error)
                errors.append({QString::fromLatin1(label), *error});
        };
        (note(Kinds::label, get<Kinds>().error), ...);
        return errors;
    }

    // The HTTP status of the first failed load, in the order of the feeds, when the backend
    // answered that load with one.
    std::optional<int> firstErrorStatus() const
    {
        bool found = false;
        std::optional<int> status;
        const auto note = [&](const auto &feed) {
            if (!found && feed.error) {
                found = true;
                status = feed.errorStatus;
            }
        };
        (note(get<Kinds>()), ...);
        return status;
    }

    ConnectionStatus status() const
    {
        const std::size_t failed = (std::size_t(get<Kinds>().error.has_value()) + ...);
        return statusAfterLoads(failed, count);
    }

    // Why each feed's last load failed, under the name of the property that shows it; empty for
    // a feed that loaded.
    QVariantMap failures() const
    {
        QVariantMap failures;
        ((failures[QString::fromLatin1(Kinds::property)] = get<Kinds>().error.value_or(QString())), ...);
        return failures;
    }

    // Each feed's age mark under the name of the property that shows it; every feed has one.
    QVariantMap staleness(const QDateTime &now, std::chrono::seconds pollInterval) const
    {
        QVariantMap staleness;
        ((staleness[QString::fromLatin1(Kinds::property)] = staleMark(get<Kinds>().loadedAt, now, pollInterval)), ...);
        return staleness;
    }
    // The marks while nothing on screen is old: those of feeds that never loaded.
    static QVariantMap unmarked() { return FeedSet().staleness(QDateTime(), std::chrono::seconds(0)); }

private:
    template<typename Show, std::size_t... I>
    void forEachChanged(Revisions &shown, Show &show, std::index_sequence<I...>) const
    {
        const auto visit = [&]<typename Kind>(quint64 &seen, std::type_identity<Kind> kind) {
            const Feed<Kind> &feed = get<Kind>();
            if (seen == feed.revision)
                return;
            seen = feed.revision;
            show(kind, feed);
        };
        (visit(shown[I], std::type_identity<std::tuple_element_t<I, std::tuple<Kinds...>>>()), ...);
    }

    template<std::size_t... I>
    static std::vector<QCoro::Task<>> start(const std::shared_ptr<Answers> &answers, const ApiService &api,
                                            const QString &symbol, std::index_sequence<I...>)
    {
        std::vector<QCoro::Task<>> loads;
        loads.reserve(count);
        (loads.push_back(loadInto<I>(answers, api, symbol)), ...);
        return loads;
    }

    // The answers are shared, so a load that outlives the refresh that started it writes into
    // memory that is still there.
    template<std::size_t I>
    static QCoro::Task<> loadInto(std::shared_ptr<Answers> answers, ApiService api, QString symbol)
    {
        using Kind = std::tuple_element_t<I, std::tuple<Kinds...>>;
        auto &answer = std::get<I>(*answers);
        try {
            answer.value = co_await feeds::fetch<Kind>(api, symbol);
        } catch (const ApiException &error) {
            answer.error = error.detail();
            answer.errorStatus = error.statusCode();
        } catch (const std::exception &error) {
            answer.error = errorText(error);
        } catch (...) {
            answer.error = qml::unexpectedErrorText();
        }
    }

    std::tuple<Feed<Kinds>...> m_feeds;
};

// What the trading holder polls. A new resource is a kind above, listed here, plus its view.
using TradingFeeds = FeedSet<feeds::Account, feeds::Analysis, feeds::Candles, feeds::Positions, feeds::PendingOrders>;

} // namespace brevenor
