// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace brevenor {

// A record a keyed list shows: a Q_GADGET whose Q_PROPERTYs are exactly the roles its views read,
// and whose rowKey() tells its row from the others across refreshes (a ticket, a name). The key
// need not be a role: a trade's ticket tells rows apart without being shown.
template<typename Record>
concept ListRecord = requires(const Record &record)
{
    QMetaObject(Record::staticMetaObject);
    QVariant(record.rowKey());
};

// One row as the model keeps it: its key and the value of each role, in role order.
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
//
// The roles are the properties of the record type the model is made for, read off each record
// as it arrives: a field and its role are one declaration, so they cannot drift apart.
class KeyedListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the trading holder")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    // Property i (0-based, in declaration order) of `record` is role Qt::UserRole + 1 + i, named
    // as the property. A record type with faults (see faultsOf) stops the program here: it is a
    // mistake in the code that any run showing the list meets at once.
    explicit KeyedListModel(const QMetaObject &record, QObject *parent = nullptr);

    // A model of `Record`s owned by `parent`.
    template<ListRecord Record>
    static KeyedListModel *of(QObject &parent)
    {
        return new KeyedListModel(Record::staticMetaObject, &parent);
    }

    // What keeps `record` from being a row type: each property of a type a view does not read as a
    // plain bool, number or text, and each name given to two properties. Empty when it is fine.
    static QStringList faultsOf(const QMetaObject &record);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const;
    const QList<KeyedRow> &rows() const;

    // Makes the rows equal to `records`, in the order given. A row whose key stays is updated in
    // place, announcing only the roles whose value differs; rows whose key is gone are removed,
    // new keys are inserted where they stand, and kept rows that changed places are moved.
    // The n-th row with a given key continues the n-th old row with that key, so a list that
    // repeats a key still comes out exactly as given. Gives whether a view saw any change.
    template<ListRecord Record>
    bool setRecords(const QList<Record> &records)
    {
        expectRecord(Record::staticMetaObject);
        QList<KeyedRow> rows;
        rows.reserve(records.size());
        for (const Record &record : records)
            rows.append(rowOf(record.rowKey(), &record));
        return setRows(std::move(rows));
    }

    // One new row at the top; rows beyond `maxRows` go from the bottom.
    template<ListRecord Record>
    void prepend(const Record &record, int maxRows)
    {
        expectRecord(Record::staticMetaObject);
        prependRow(rowOf(record.rowKey(), &record), maxRows);
    }

    // Removes every row at once; nothing when already empty.
    void clear();

Q_SIGNALS:
    void countChanged();

private:
    void expectRecord(const QMetaObject &record) const;
    KeyedRow rowOf(QVariant key, const void *gadget) const;
    bool setRows(QList<KeyedRow> rows);
    void prependRow(KeyedRow row, int maxRows);
    bool removeRowsNotKept(const QList<bool> &kept);
    bool moveIntoOrder(QList<qsizetype> current, const QList<qsizetype> &target);
    bool updateInPlace(qsizetype row, KeyedRow &&next);
    void removeTail(qsizetype keep);

    const QMetaObject *m_record;
    QList<QByteArray> m_roleNames;
    QList<KeyedRow> m_rows;
};

} // namespace brevenor
