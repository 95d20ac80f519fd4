// SPDX-License-Identifier: MIT
#include "services/central_api_service.h"

#include "records/json_reader.h"

#include <optional>

namespace brevenor {
namespace {

using Json = HttpClient::Json;

const QString loginPath = QStringLiteral("/api/v1/auth/login");
const QString registerPath = QStringLiteral("/api/v1/auth/register");
const QString mePath = QStringLiteral("/api/v1/auth/me");
const QString pingPath = QStringLiteral("/api/v1/usage/ping");

http::Headers authHeaders(const std::optional<QString> &token)
{
    // Every request names its content type, the bodiless GET included: the account server
    // asks for it on all of them.
    http::Headers headers{{"Content-Type", "application/json"}};
    if (token)
        headers.append({"Authorization", "Bearer " + token->toUtf8()});
    return headers;
}

HttpCall accountServerCall(QByteArray method, QString path, const std::optional<QString> &token,
                           const std::optional<Json> &body)
{
    HttpCall call;
    call.method = std::move(method);
    call.path = std::move(path);
    call.headers = authHeaders(token);
    if (body)
        call.body = QByteArray::fromStdString(body->dump());
    return call;
}

HttpCall credentials(QString path, const QString &email, const QString &password)
{
    Json body = Json::object();
    body["email"] = email.toStdString();
    body["password"] = password.toStdString();
    return accountServerCall("POST", std::move(path), std::nullopt, body);
}

QString accessTokenOf(const Json &answer)
{
    json::expectObject(answer, "sign-in answer");
    return json::requireString(answer, "access_token");
}

QCoro::Task<> pingOf(HttpClient client, QString token)
{
    try {
        co_await client.exchange(accountServerCall("POST", pingPath, token, Json::object()));
    } catch (const std::exception &) {
        // Unreachable server, time-out, any status, any body: the ping reports usage and nothing
        // depends on its answer, so no failure of it may reach the caller.
    }
}

} // namespace

CentralApiService::CentralApiService(QString baseUrl, std::chrono::milliseconds timeout)
    : m_client(QStringLiteral("account server"), std::move(baseUrl), timeout)
{ }

QCoro::Task<QString> CentralApiService::login(QString email, QString password) const
{
    return m_client.send<QString>(credentials(loginPath, email, password), &accessTokenOf);
}

QCoro::Task<QString> CentralApiService::registerUser(QString email, QString password) const
{
    return m_client.send<QString>(credentials(registerPath, email, password), &accessTokenOf);
}

QCoro::Task<AuthUser> CentralApiService::me(QString token) const
{
    return m_client.send<AuthUser>(accountServerCall("GET", mePath, token, std::nullopt), &AuthUser::fromJson);
}

QCoro::Task<> CentralApiService::ping(QString token) const
{
    return pingOf(m_client, std::move(token));
}

} // namespace brevenor
