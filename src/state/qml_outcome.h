// SPDX-License-Identifier: MIT
#pragma once

#include "services/api_exception.h"

#include <QString>
#include <QVariant>

#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <utility>

// The one shape in which QML learns how an awaited operation went. QML cannot catch a
// coroutine's exception, so every holder's operation that QML awaits resolves, never rejects:
// with {ok: true, value, error: ""} or with {ok: false, value: null, error}, the error being the
// text the screens show. Such operations are named after the operation with a "qml" prefix:
// TradingProvider.qmlRefresh(), AuthProvider.qmlLogin(email, password).
namespace brevenor::qml {

QVariantMap succeeded(const QVariant &value = {});
QVariantMap failed(const QString &error);
// The text of an error that is not a std::exception.
QString unexpectedErrorText();

QCoro::Task<QVariant> outcomeOf(QCoro::Task<> task);

// `convert` turns the operation's result into what QML reads as `value`.
template<typename T, typename Convert>
QCoro::Task<QVariant> outcomeOf(QCoro::Task<T> task, Convert convert)
{
    try {
        T value = co_await std::move(task);
        co_return succeeded(convert(std::move(value)));
    } catch (const std::exception &error) {
        co_return failed(errorText(error));
    } catch (...) {
        co_return failed(unexpectedErrorText());
    }
}

} // namespace brevenor::qml
