// SPDX-License-Identifier: MIT
#include "providers/trading_candles.h"

#include "services/api_exception.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

#include <coroutine>
#include <exception>

namespace brevenor::trading {
namespace {

// Suspends the awaiting coroutine, reads the answer on a pool thread, and resumes the coroutine
// from the event loop of the application's thread. The worker touches only this awaitable,
// which lives in the suspended coroutine's frame until that resumption.
class ReadOnWorker
{
public:
    explicit ReadOnWorker(http::Response response) : m_response(std::move(response)) {}

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> awaiting)
    {
        QThreadPool::globalInstance()->start([this, awaiting] {
            try {
                m_candles = readCandles(m_response);
            } catch (...) {
                m_error = std::current_exception();
            }
            QMetaObject::invokeMethod(QCoreApplication::instance(), [awaiting] { awaiting.resume(); },
                                      Qt::QueuedConnection);
        });
    }

    QList<Candle> await_resume()
    {
        if (m_error)
            std::rethrow_exception(m_error);
        return std::move(m_candles);
    }

private:
    http::Response m_response;
    QList<Candle> m_candles;
    std::exception_ptr m_error;
};

} // namespace

QList<Candle> readCandles(const http::Response &response)
{
    return ApiService::readList<Candle>(ApiService::_decode(response), "candles");
}

QCoro::Task<QList<Candle>> fetchCandles(ApiService api, QString symbol)
{
    http::Request request;
    request.method = "GET";
    request.url = api._uri(QStringLiteral("/candles/") + symbol);
    request.timeout = api.timeout();
    http::Response response;
    try {
        response = co_await http::send(std::move(request));
    } catch (const ConnectionError &error) {
        throw ApiException(QStringLiteral("Could not reach backend at %1 (%2)")
                               .arg(api.baseUrl(), QString::fromUtf8(error.what())));
    }
    ReadOnWorker read(std::move(response));
    QList<Candle> candles = co_await read;
    co_return candles;
}

} // namespace brevenor::trading
