// SPDX-License-Identifier: MIT
#pragma once

#include "models/keyed_list_model.h"
#include "records/account_info.h"
#include "records/analysis.h"
#include "records/position.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The records as QML reads them: value types with typed members, and the rows of the list
// models, so that a view reads every member through a type its tooling can check.
namespace brevenor {

// The account snapshot; all zero and empty until the first account has answered.
class QmlAccountInfo
{
    Q_GADGET
    QML_VALUE_TYPE(accountInfo)
    // A number, as QML counts: logins are far below the 2^53 it holds exactly.
    Q_PROPERTY(double login READ login CONSTANT)
    Q_PROPERTY(bool isDemo READ isDemo CONSTANT)
    Q_PROPERTY(double balance READ balance CONSTANT)
    Q_PROPERTY(double equity READ equity CONSTANT)
    Q_PROPERTY(double profit READ profit CONSTANT)
    Q_PROPERTY(QString currency READ currency CONSTANT)

public:
    QmlAccountInfo() = default;
    explicit QmlAccountInfo(AccountInfo info) : m_info(std::move(info)) { }

    double login() const { return double(m_info.login); }
    bool isDemo() const { return m_info.isDemo; }
    double balance() const { return m_info.balance; }
    double equity() const { return m_info.equity; }
    double profit() const { return m_info.profit; }
    QString currency() const { return m_info.currency; }

private:
    AccountInfo m_info;
};

// The signal of the last analysis; its votes and indicators are list models of their own.
class QmlAnalysisResult
{
    Q_GADGET
    QML_VALUE_TYPE(analysisResult)
    Q_PROPERTY(QString symbol READ symbol CONSTANT)
    // "BUY", "SELL" or "HOLD".
    Q_PROPERTY(QString action READ action CONSTANT)
    Q_PROPERTY(double confidence READ confidence CONSTANT)
    Q_PROPERTY(double price READ price CONSTANT)

public:
    QmlAnalysisResult() = default;
    explicit QmlAnalysisResult(const AnalysisResult &result)
        : m_symbol(result.symbol),
          m_action(signalActionText(result.action)),
          m_confidence(result.confidence),
          m_price(result.price)
    { }

    QString symbol() const { return m_symbol; }
    QString action() const { return m_action; }
    double confidence() const { return m_confidence; }
    double price() const { return m_price; }

private:
    QString m_symbol;
    QString m_action = signalActionText(SignalAction::hold);
    double m_confidence = 0;
    double m_price = 0;
};

namespace trading {

// The roles of each list, in the order of the values of its rows.
QList<QByteArray> positionRoles();
QList<QByteArray> pendingOrderRoles();
QList<QByteArray> historyRoles();
QList<QByteArray> voteRoles();
QList<QByteArray> indicatorRoles();
QList<QByteArray> activityRoles();

// Rows keyed by ticket (positions, orders, trades) or by name (votes, indicators); actions and
// sides as "BUY", "SELL" or "HOLD".
QList<KeyedRow> rowsOf(const QList<Position> &positions);
QList<KeyedRow> rowsOf(const QList<PendingOrder> &orders);
QList<KeyedRow> rowsOf(const QList<HistoryTrade> &trades);
QList<KeyedRow> voteRowsOf(const AnalysisResult &result);
// Each indicator's value in the text form of JSON, with whether it was null.
QList<KeyedRow> indicatorRowsOf(const AnalysisResult &result);

} // namespace trading
} // namespace brevenor
