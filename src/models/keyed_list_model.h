// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace brevenor {

// One row: its identity and its values, one per role, in role order.
struct KeyedRow
{
    QVariant key;
    QVariantList values;

    bool operator==(const KeyedRow &) const = default;
};

// A list that views show, whose rows are known by a key (a ticket, a name, a line number).
// Each refresh hands over the whole new list; the model turns it into the smallest set of
// insertions, removals, moves and per-role updates, so that a view keeps the delegate (and its
// focus, hover and press) of every row whose key stays.
class KeyedListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the trading holder")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    // Role i (0-based) is Qt::UserRole + 1 + i, named roleNames[i] in QML (e.g. "ticket", "profit").
    explicit KeyedListModel(QList<QByteArray> roleNames, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const;
    const QList<KeyedRow> &rows() const;

    // Makes the rows equal to `rows`, in the order given. A row whose key stays is updated in
    // place, announcing only the roles whose value differs; rows whose key is gone are removed,
    // new keys are inserted where they stand, and kept rows that changed places are moved.
    // The n-th row with a given key continues the n-th old row with that key, so a list that
    // repeats a key still comes out exactly as given. Gives whether a view saw any change.
    bool setRows(QList<KeyedRow> rows);

    // One new row at the top; rows beyond `maxRows` go from the bottom.
    void prepend(KeyedRow row, int maxRows);

    // Removes every row at once; nothing when already empty.
    void clear();

Q_SIGNALS:
    void countChanged();

private:
    void fitToRoles(KeyedRow &row) const;
    bool removeRowsNotKept(const QList<bool> &kept);
    bool moveIntoOrder(QList<qsizetype> current, const QList<qsizetype> &target);
    bool updateInPlace(qsizetype row, KeyedRow &&next);
    void removeTail(qsizetype keep);

    QList<QByteArray> m_roleNames;
    QList<KeyedRow> m_rows;
};

} // namespace brevenor
