// SPDX-License-Identifier: MIT
#pragma once

#include "services/allocator.h"
#include "services/http_client_detail.h"
#include "services/http_transport.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <coroutine>
#include <exception>
#include <functional>
#include <optional>

namespace brevenor {

// What a failure to reach the peer becomes: the usual ApiException, or the ConnectionError itself
// for callers that must tell "could not ask" apart from "asked and was refused".
enum class Unreachable { AsApiException, AsConnectionError };

// One request, relative to the client's base URL.
struct HttpCall
{
    using Query = QList<QPair<QString, QString>>;

    QByteArray method = "GET";
    // Defaults for every member, so that a call can name only what it sets: {.path = "/account"}.
    QString path = {};
    std::optional<Query> query = std::nullopt;
    http::Headers headers = {};
    QByteArray body = {};
    Unreachable unreachable = Unreachable::AsApiException;
};

// The one request path of both servers' clients: it sends with a bound on the whole answer's time
// and size, decodes it off the caller's thread and builds the error texts. A small value: every request works on its own copy, so
// a client that is replaced while its requests are in flight lets them finish normally.
class HttpClient
{
public:
    using Json = nlohmann::ordered_json;
    template<typename Result>
    using Reader = std::function<Result(const Json &)>;

    // `peer` names the server in "Could not reach <peer> at <base URL> (<cause>)", and in
    // "The certificate of <peer> at <base URL> was refused (<cause>)".
    HttpClient(QString peer, QString baseUrl, std::chrono::milliseconds timeout);

    const QString &peer() const { return m_peer; }
    const QString &baseUrl() const { return m_baseUrl; }
    std::chrono::milliseconds timeout() const { return m_timeout; }

    // The base URL without one trailing "/", then the path, then the form-encoded query.
    QUrl url(const QString &path, const std::optional<HttpCall::Query> &query = std::nullopt) const;

    // The answer, parsed and read by `read` on a worker thread: the caller's thread is the one that
    // draws, and a long answer takes longer to read than a frame lasts. Errors of the answer (its
    // status, its size, its JSON, its records) reach the caller as they were raised.
    template<typename Result>
    QCoro::Task<Result> send(HttpCall call, Reader<Result> read) const;

    // The complete answer, not yet decoded; one larger than http::largestAnswerBytes raises
    // UnreadableAnswer naming the resource and the bound.
    QCoro::Task<http::Response> exchange(HttpCall call) const;

private:
    QString m_peer;
    QString m_baseUrl;
    std::chrono::milliseconds m_timeout;
};

namespace detail {

QCoro::Task<http::Response> exchangeOf(HttpClient client, HttpCall call);

// Runs a job on a pool thread and resumes the awaiting coroutine from the event loop of the
// application's thread. The job touches only what the suspended coroutine's frame holds.
class OnWorkerThread
{
public:
    explicit OnWorkerThread(std::function<void()> job) : m_job(std::move(job)) { }

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> awaiting);
    void await_resume() const;

private:
    std::function<void()> m_job;
    std::exception_ptr m_error;
};

// From this size on, an answer's parsing leaves enough freed memory to hand back to the system.
inline constexpr qsizetype largeAnswerBytes = qsizetype(4) << 20;

template<typename Result>
QCoro::Task<Result> sendOf(HttpClient client, HttpCall call, HttpClient::Reader<Result> read)
{
    const QString peer = client.peer();
    const QString resource = call.path;
    const http::Response response = co_await exchangeOf(std::move(client), std::move(call));
    std::optional<Result> result;
    co_await OnWorkerThread([&result, &response, &read, &peer, &resource] {
        result.emplace(read(decodeAnswer(response, peer, resource)));
        // The parsed form of a long answer takes several times its size, freed by now.
        if (response.body.size() >= largeAnswerBytes)
            returnFreedMemory();
    });
    co_return std::move(*result);
}

} // namespace detail

template<typename Result>
QCoro::Task<Result> HttpClient::send(HttpCall call, Reader<Result> read) const
{
    return detail::sendOf<Result>(*this, std::move(call), std::move(read));
}

} // namespace brevenor
