// SPDX-License-Identifier: MIT
#include "services/central_api_service.h"

#include "models/json_reader.h"
#include "services/api_service.h"

namespace brevenor {
namespace {

using Json = CentralApiService::Json;

const QString loginPath = QStringLiteral("/api/v1/auth/login");
const QString registerPath = QStringLiteral("/api/v1/auth/register");
const QString mePath = QStringLiteral("/api/v1/auth/me");
const QString pingPath = QStringLiteral("/api/v1/usage/ping");

ApiException unreachable(const QString &baseUrl, const std::exception &cause)
{
    return ApiException(
        QStringLiteral("Could not reach account server at %1 (%2)").arg(baseUrl, QString::fromUtf8(cause.what())));
}

Json credentials(const QString &email, const QString &password)
{
    Json body = Json::object();
    body["email"] = email.toStdString();
    body["password"] = password.toStdString();
    return body;
}

QCoro::Task<Json> sendOf(CentralApiService api, QByteArray method, QString path, std::optional<QString> token,
                         std::optional<Json> body)
{
    http::Request request;
    request.method = std::move(method);
    request.url = api._uri(path);
    request.headers = CentralApiService::_headers(token);
    if (body)
        request.body = QByteArray::fromStdString(body->dump());
    request.timeout = api.timeout();

    http::Response response;
    try {
        response = co_await http::send(std::move(request));
    } catch (const ConnectionError &error) {
        throw unreachable(api.baseUrl(), error);
    }
    co_return CentralApiService::_decode(response);
}

QCoro::Task<QString> accessTokenOf(CentralApiService api, QString path, Json body)
{
    const Json answer = co_await api._send("POST", std::move(path), std::nullopt, std::move(body));
    json::expectObject(answer, "sign-in answer");
    co_return json::requireString(answer, "access_token");
}

QCoro::Task<AuthUser> meOf(CentralApiService api, QString token)
{
    co_return AuthUser::fromJson(co_await api._send("GET", mePath, std::move(token), std::nullopt));
}

QCoro::Task<> pingOf(CentralApiService api, QString token)
{
    try {
        co_await api._send("POST", pingPath, std::move(token), Json::object());
    } catch (const std::exception &) {
        // Unreachable server, time-out, any status, any body: the ping reports usage and nothing
        // depends on its answer, so no failure of it may reach the caller.
    }
}

} // namespace

CentralApiService::CentralApiService(QString baseUrl, std::chrono::milliseconds timeout)
    : m_baseUrl(std::move(baseUrl)), m_timeout(timeout)
{}

QUrl CentralApiService::_uri(const QString &path) const
{
    return joinBaseAndPath(m_baseUrl, path);
}

http::Headers CentralApiService::_headers(const std::optional<QString> &token)
{
    // Every request names its content type, the bodiless GET included: the account server
    // asks for it on all of them.
    http::Headers headers{{"Content-Type", "application/json"}};
    if (token)
        headers.append({"Authorization", "Bearer " + token->toUtf8()});
    return headers;
}

Json CentralApiService::_decode(const http::Response &response)
{
    // Both servers' answers read alike: the same charset rules and the same "detail" member.
    return ApiService::_decode(response);
}

QCoro::Task<Json> CentralApiService::_send(QByteArray method, QString path, std::optional<QString> token,
                                           std::optional<Json> body) const
{
    return sendOf(*this, std::move(method), std::move(path), std::move(token), std::move(body));
}

QCoro::Task<QString> CentralApiService::login(QString email, QString password) const
{
    return accessTokenOf(*this, loginPath, credentials(email, password));
}

QCoro::Task<QString> CentralApiService::registerUser(QString email, QString password) const
{
    return accessTokenOf(*this, registerPath, credentials(email, password));
}

QCoro::Task<AuthUser> CentralApiService::me(QString token) const
{
    return meOf(*this, std::move(token));
}

QCoro::Task<> CentralApiService::ping(QString token) const
{
    return pingOf(*this, std::move(token));
}

} // namespace brevenor
