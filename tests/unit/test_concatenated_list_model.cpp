// SPDX-License-Identifier: MIT
#include "models/concatenated_list_model.h"
#include "models/keyed_list_model.h"
#include "support/test_main.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>

using brevenor::ConcatenatedListModel;
using brevenor::KeyedListModel;

// Two row types that share a role by name ("label") and each have one of their own.
struct Order
{
    Q_GADGET
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(double entry MEMBER entry CONSTANT)

public:
    int ticket = 0;
    QString label;
    double entry = 0;

    QVariant rowKey() const { return ticket; }
};

struct Trade
{
    Q_GADGET
    Q_PROPERTY(double profit MEMBER profit CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)

public:
    int ticket = 0;
    QString label;
    double profit = 0;

    QVariant rowKey() const { return ticket; }
};

namespace {

Order order(int ticket)
{
    return {ticket, QStringLiteral("order %1").arg(ticket), 2000.0 + ticket};
}

Trade trade(int ticket, double profit = 0)
{
    return {ticket, QStringLiteral("trade %1").arg(ticket), profit};
}

// The role of `name` in `model`, or -1.
int roleNamed(const QAbstractItemModel &model, const char *name)
{
    return model.roleNames().key(QByteArray(name), -1);
}

// "order 3, trade 5, …": every row's label, read through the joined model.
QStringList labelsOf(const QAbstractItemModel &model)
{
    QStringList labels;
    for (int row = 0; row < model.rowCount(); ++row)
        labels << model.data(model.index(row, 0), roleNamed(model, "label")).toString();
    return labels;
}

} // namespace

class ConcatenatedListModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_orders = KeyedListModel::of<Order>(m_owner);
        m_trades = KeyedListModel::of<Trade>(m_owner);
        m_joined = new ConcatenatedListModel(&m_owner);
        m_joined->setParts({m_orders, m_trades});
        // Fails the test at the first change the joined model reports inconsistently.
        new QAbstractItemModelTester(m_joined, QAbstractItemModelTester::FailureReportingMode::QtTest, m_joined);
    }

    void cleanup()
    {
        delete m_joined;
        delete m_orders;
        delete m_trades;
    }

    // Each role once, by name; a row answers its own part's roles and its part's index only.
    void rolesAreJoinedByName()
    {
        m_orders->setRecords(QList<Order>{order(1)});
        m_trades->setRecords(QList<Trade>{trade(7, -2.5)});

        QStringList names;
        for (const QByteArray &name : m_joined->roleNames())
            names << QString::fromLatin1(name);
        names.sort();
        QCOMPARE(names, QStringList({"entry", "label", "part", "profit"}));

        const QModelIndex first = m_joined->index(0, 0);
        const QModelIndex second = m_joined->index(1, 0);
        QCOMPARE(m_joined->data(first, roleNamed(*m_joined, "part")).toInt(), 0);
        QCOMPARE(m_joined->data(first, roleNamed(*m_joined, "entry")).toDouble(), 2001.0);
        QVERIFY(!m_joined->data(first, roleNamed(*m_joined, "profit")).isValid());
        QCOMPARE(m_joined->data(second, roleNamed(*m_joined, "part")).toInt(), 1);
        QCOMPARE(m_joined->data(second, roleNamed(*m_joined, "profit")).toDouble(), -2.5);
        QVERIFY(!m_joined->data(second, roleNamed(*m_joined, "entry")).isValid());
        QVERIFY(!m_joined->data(m_joined->index(2, 0), roleNamed(*m_joined, "label")).isValid());
    }

    // Whatever the parts do, the joined rows are theirs in order, and a row of the lower part
    // keeps its place in a view (its persistent index) while the upper part changes around it.
    void changesOfEitherPartKeepTheRowsInOrder()
    {
        m_trades->setRecords(QList<Trade>{trade(5), trade(6)});
        const QPersistentModelIndex six = m_joined->index(1, 0);
        QSignalSpy counts(m_joined, &ConcatenatedListModel::countChanged);

        m_orders->setRecords(QList<Order>{order(1), order(2), order(3)});
        QCOMPARE(labelsOf(*m_joined), QStringList({"order 1", "order 2", "order 3", "trade 5", "trade 6"}));
        QCOMPARE(six.row(), 4);

        m_orders->setRecords(QList<Order>{order(3), order(1)});
        m_trades->setRecords(QList<Trade>{trade(6), trade(8), trade(5)});
        QCOMPARE(labelsOf(*m_joined), QStringList({"order 3", "order 1", "trade 6", "trade 8", "trade 5"}));
        QCOMPARE(six.row(), 2);
        QCOMPARE(m_joined->count(), 5);

        m_orders->clear();
        m_trades->setRecords(QList<Trade>{trade(6)});
        QCOMPARE(labelsOf(*m_joined), QStringList({"trade 6"}));
        QCOMPARE(six.row(), 0);
        QCOMPARE(m_joined->count(), 1);
        QVERIFY(counts.size() >= 4);
    }

    // An update in place reaches views as the joined role of the shifted row, and nothing else.
    void updatesNameTheJoinedRoleAndRow()
    {
        m_orders->setRecords(QList<Order>{order(1)});
        m_trades->setRecords(QList<Trade>{trade(5, 1.0), trade(6, 2.0)});
        QSignalSpy changed(m_joined, &QAbstractItemModel::dataChanged);

        m_trades->setRecords(QList<Trade>{trade(5, 1.0), trade(6, 3.0)});

        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).value<QModelIndex>().row(), 2);
        QCOMPARE(changed.at(0).at(1).value<QModelIndex>().row(), 2);
        QCOMPARE(changed.at(0).at(2).value<QList<int>>(), QList<int>{roleNamed(*m_joined, "profit")});
        QCOMPARE(m_joined->data(m_joined->index(2, 0), roleNamed(*m_joined, "profit")).toDouble(), 3.0);
    }

private:
    QObject m_owner;
    KeyedListModel *m_orders = nullptr;
    KeyedListModel *m_trades = nullptr;
    ConcatenatedListModel *m_joined = nullptr;
};

BREVENOR_TEST_MAIN(ConcatenatedListModelTest)
#include "test_concatenated_list_model.moc"
