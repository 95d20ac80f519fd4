// SPDX-License-Identifier: MIT
#include "state/qml_outcome.h"

namespace brevenor::qml {

// Packs an operation's result or error into one map with the same three keys, and awaits tasks so
// that their exceptions end up in that map.
QVariantMap succeeded(const QVariant &value)
{
    return {{QStringLiteral("ok"), true}, {QStringLiteral("value"), value}, {QStringLiteral("error"), QString()}};
}

QVariantMap failed(const QString &error)
{
    // A QVariant holding nullptr reads as null in QML; an empty QVariant would read as undefined.
    return {{QStringLiteral("ok"), false},
            {QStringLiteral("value"), QVariant::fromValue(nullptr)},
            {QStringLiteral("error"), error}};
}

QString unexpectedErrorText()
{
    return QStringLiteral("unexpected error");
}

QCoro::Task<QVariant> outcomeOf(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
        co_return succeeded();
    } catch (const std::exception &error) {
        co_return failed(errorText(error));
    } catch (...) {
        co_return failed(unexpectedErrorText());
    }
}

} // namespace brevenor::qml
