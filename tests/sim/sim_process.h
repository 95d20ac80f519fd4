// SPDX-License-Identifier: MIT
#pragma once

#include "services/http_transport.h"

#include <QEventLoop>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace brevenor::test {

// One brevenor-sim process on free loopback ports. Its base URLs come from its first two
// output lines; stop() ends it with SIGTERM and checks that it stopped cleanly.
class SimProcess
{
public:
    SimProcess() = default;
    ~SimProcess();

    // Starts with --backend-port 0 --account-port 0 --data-dir dataDir plus extra.
    bool start(const QString &dataDir, const QStringList &extra = {});
    bool stop();

    const QString &backendUrl() const { return m_backendUrl; }
    const QString &accountUrl() const { return m_accountUrl; }
    // Everything it printed so far.
    QString output();

private:
    QProcess m_process;
    QString m_backendUrl;
    QString m_accountUrl;
    QByteArray m_output;
};

using Json = nlohmann::ordered_json;

// Runs a task to its end on a nested event loop and gives its result or rethrows its error.
// (QCoro 0.8's waitFor never returns when the task throws: its helper skips the loop's quit.)
template<typename T>
T finish(QCoro::Task<T> task)
{
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
    QEventLoop loop;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            result.emplace(co_await std::move(task));
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    QCoro::Task<> running = runner();
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

// One raw request, answered (any status) or thrown as ConnectionError.
http::Response call(const QByteArray &method, const QString &url, const QByteArray &body = {},
                    const QByteArray &token = {});
// The body of a response as JSON (discarded when it is not JSON).
Json bodyJson(const http::Response &response);

} // namespace brevenor::test
