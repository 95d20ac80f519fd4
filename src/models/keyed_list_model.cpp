// SPDX-License-Identifier: MIT
#include "models/keyed_list_model.h"

#include <QHashFunctions>
#include <QMetaProperty>
#include <QSet>

#include <algorithm>
#include <utility>

namespace brevenor {
namespace {

bool isNumeric(const QMetaType type)
{
    if (type.flags().testFlag(QMetaType::IsEnumeration))
        return true;
    switch (type.id()) {
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// QVariant == compares numbers by value across types (a ticket may come as int one time and as
// qlonglong or double the next), so numbers hash by value. Keys other than numbers and text are
// not expected; equal ones must still meet, so they all share one bucket.
size_t keyHash(const QVariant &key, size_t seed)
{
    const QMetaType type = key.metaType();
    if (isNumeric(type)) {
        const double value = key.toDouble();
        return qHash(value == 0 ? 0.0 : value, seed); // -0.0 == 0.0
    }
    if (type.id() == QMetaType::QString)
        return qHash(key.toString(), seed);
    return seed;
}

// A row's identity: its key and how many earlier rows of the same list carry an equal key, so a
// repeated key from a misbehaving backend still names one row each time.
struct Identity
{
    QVariant key;
    qsizetype occurrence = 0;

    bool operator==(const Identity &other) const { return occurrence == other.occurrence && key == other.key; }
};

size_t qHash(const Identity &identity, size_t seed = 0)
{
    return qHashMulti(seed, keyHash(identity.key, 0), identity.occurrence);
}

QList<Identity> identitiesOf(const QList<KeyedRow> &rows)
{
    QHash<Identity, qsizetype> seen;
    QList<Identity> identities;
    identities.reserve(rows.size());
    for (const KeyedRow &row : rows) {
        qsizetype &earlier = seen[Identity{row.key, 0}];
        identities.append(Identity{row.key, earlier++});
    }
    return identities;
}

// For each row of `next`, the index of the row of `current` it continues, or -1 for a new row.
// No current row is continued twice, even if QVariant equality is not transitive for odd keys.
QList<qsizetype> originsOf(const QList<KeyedRow> &current, const QList<KeyedRow> &next)
{
    QHash<Identity, qsizetype> indexOf;
    const QList<Identity> currentIdentities = identitiesOf(current);
    for (qsizetype i = 0; i < currentIdentities.size(); ++i) {
        if (!indexOf.contains(currentIdentities[i]))
            indexOf.insert(currentIdentities[i], i);
    }
    QList<bool> taken(current.size(), false);
    QList<qsizetype> origins;
    origins.reserve(next.size());
    for (const Identity &identity : identitiesOf(next)) {
        const qsizetype origin = indexOf.value(identity, -1);
        if (origin >= 0 && !taken[origin]) {
            taken[origin] = true;
            origins.append(origin);
        } else {
            origins.append(-1);
        }
    }
    return origins;
}

// Marks one longest strictly increasing subsequence of `sequence`: those rows keep their places
// and every other row is moved, which makes the number of moves the smallest possible.
QList<bool> longestIncreasingRun(const QList<qsizetype> &sequence)
{
    QList<qsizetype> tails; // tails[n]: where the smallest end of an increasing run of length n + 1 is
    QList<qsizetype> previous(sequence.size(), -1);
    for (qsizetype i = 0; i < sequence.size(); ++i) {
        const auto slot = std::lower_bound(tails.begin(), tails.end(), sequence[i],
                                           [&](qsizetype tail, qsizetype value) { return sequence[tail] < value; });
        const qsizetype length = slot - tails.begin();
        if (length > 0)
            previous[i] = tails[length - 1];
        if (slot == tails.end())
            tails.append(i);
        else
            *slot = i;
    }
    QList<bool> inRun(sequence.size(), false);
    for (qsizetype i = tails.isEmpty() ? -1 : tails.last(); i >= 0; i = previous[i])
        inRun[i] = true;
    return inRun;
}

int roleOf(qsizetype position)
{
    return Qt::UserRole + 1 + int(position);
}

// The types a delegate's required bool, int, real or string property takes as they are. Anything
// else (an enum, a list, a QVariant that may hold either) would reach QML as an opaque value or
// not at all, which only shows as a blank on screen.
bool isPlainValue(const QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::QString:
        return true;
    default:
        return false;
    }
}

QList<QByteArray> propertyNames(const QMetaObject &record)
{
    QList<QByteArray> names;
    for (int i = 0; i < record.propertyCount(); ++i)
        names.append(record.property(i).name());
    return names;
}

} // namespace

KeyedListModel::KeyedListModel(const QMetaObject &record, QObject *parent)
    : QAbstractListModel(parent), m_record(&record), m_roleNames(propertyNames(record))
{
    if (const QStringList faults = faultsOf(record); !faults.isEmpty())
        qFatal("%s cannot be a list row: %s", record.className(), qPrintable(faults.join(QStringLiteral("; "))));
}

QStringList KeyedListModel::faultsOf(const QMetaObject &record)
{
    QStringList faults;
    QSet<QByteArray> seen;
    for (int i = 0; i < record.propertyCount(); ++i) {
        const QMetaProperty property = record.property(i);
        const QByteArray name = property.name();
        if (!isPlainValue(property.metaType()))
            faults.append(
                QStringLiteral("%1 is a %2").arg(QString::fromUtf8(name), QString::fromUtf8(property.typeName())));
        if (seen.contains(name))
            faults.append(QStringLiteral("%1 is declared twice").arg(QString::fromUtf8(name)));
        seen.insert(name);
    }
    return faults;
}

int KeyedListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant KeyedListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const qsizetype position = qsizetype(role) - roleOf(0);
    if (position < 0 || position >= m_roleNames.size())
        return {};
    return m_rows.at(index.row()).values.at(position);
}

QHash<int, QByteArray> KeyedListModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (qsizetype i = 0; i < m_roleNames.size(); ++i)
        names.insert(roleOf(i), m_roleNames[i]);
    return names;
}

int KeyedListModel::count() const
{
    return int(m_rows.size());
}

const QList<KeyedRow> &KeyedListModel::rows() const
{
    return m_rows;
}

void KeyedListModel::expectRecord(const QMetaObject &record) const
{
    if (&record != m_record)
        qFatal("a list of %s was handed %s records", m_record->className(), record.className());
}

KeyedRow KeyedListModel::rowOf(QVariant key, const void *gadget) const
{
    QVariantList values;
    values.reserve(m_roleNames.size());
    for (int i = 0; i < m_roleNames.size(); ++i)
        values.append(m_record->property(i).readOnGadget(gadget));
    return KeyedRow{std::move(key), std::move(values)};
}

bool KeyedListModel::setRows(QList<KeyedRow> rows)
{
    const qsizetype countBefore = m_rows.size();
    const QList<qsizetype> origins = originsOf(m_rows, rows);

    QList<bool> kept(m_rows.size(), false);
    QList<qsizetype> keptInNewOrder;
    for (const qsizetype origin : origins) {
        if (origin >= 0) {
            kept[origin] = true;
            keptInNewOrder.append(origin);
        }
    }
    QList<qsizetype> keptInOldOrder;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        if (kept[i])
            keptInOldOrder.append(i);
    }

    bool changed = removeRowsNotKept(kept);
    changed = moveIntoOrder(std::move(keptInOldOrder), keptInNewOrder) || changed;

    // The kept rows now stand in their new order; the new ones go in between, run by run.
    for (qsizetype row = 0; row < rows.size();) {
        if (origins[row] >= 0) {
            changed = updateInPlace(row, std::move(rows[row])) || changed;
            ++row;
            continue;
        }
        qsizetype end = row;
        while (end < rows.size() && origins[end] < 0)
            ++end;
        beginInsertRows({}, int(row), int(end - 1));
        m_rows.insert(row, end - row, KeyedRow{});
        std::move(rows.begin() + row, rows.begin() + end, m_rows.begin() + row);
        endInsertRows();
        changed = true;
        row = end;
    }

    if (m_rows.size() != countBefore)
        Q_EMIT countChanged();
    return changed;
}

void KeyedListModel::prependRow(KeyedRow row, int maxRows)
{
    // A log that keeps no rows shows nothing, not even the newest.
    if (maxRows < 1) {
        clear();
        return;
    }
    const qsizetype countBefore = m_rows.size();
    removeTail(maxRows - 1);
    beginInsertRows({}, 0, 0);
    m_rows.prepend(std::move(row));
    endInsertRows();
    if (m_rows.size() != countBefore)
        Q_EMIT countChanged();
}

void KeyedListModel::clear()
{
    if (m_rows.isEmpty())
        return;
    removeTail(0);
    Q_EMIT countChanged();
}

bool KeyedListModel::removeRowsNotKept(const QList<bool> &kept)
{
    bool removed = false;
    // From the bottom up, so the rows still to remove keep their indexes.
    for (qsizetype last = kept.size() - 1; last >= 0; --last) {
        if (kept[last])
            continue;
        qsizetype first = last;
        while (first > 0 && !kept[first - 1])
            --first;
        beginRemoveRows({}, int(first), int(last));
        m_rows.remove(first, last - first + 1);
        endRemoveRows();
        removed = true;
        last = first;
    }
    return removed;
}

// `current` holds the old indexes of the rows as they stand (ascending, since removal keeps the
// old order); `target` holds the same indexes in the new order. Each row outside the longest run
// already in order is moved to just after the row that precedes it in `target`. Taken in target
// order, every such move keeps the placed rows in target order, so the last move finishes it.
bool KeyedListModel::moveIntoOrder(QList<qsizetype> current, const QList<qsizetype> &target)
{
    const QList<bool> staying = longestIncreasingRun(target);
    bool moved = false;
    for (qsizetype i = 0; i < target.size(); ++i) {
        if (staying[i])
            continue;
        const qsizetype from = current.indexOf(target[i]);
        const qsizetype destination = i == 0 ? 0 : current.indexOf(target[i - 1]) + 1;
        if (from == destination)
            continue;
        beginMoveRows({}, int(from), int(from), {}, int(destination));
        const qsizetype to = from < destination ? destination - 1 : destination;
        m_rows.move(from, to);
        current.move(from, to);
        endMoveRows();
        moved = true;
    }
    return moved;
}

bool KeyedListModel::updateInPlace(qsizetype row, KeyedRow &&next)
{
    QList<int> roles;
    const QVariantList &before = m_rows[row].values;
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (before[i] != next.values[i])
            roles.append(roleOf(i));
    }
    m_rows[row] = std::move(next);
    if (roles.isEmpty())
        return false;
    const QModelIndex at = index(int(row));
    Q_EMIT dataChanged(at, at, roles);
    return true;
}

void KeyedListModel::removeTail(qsizetype keep)
{
    if (m_rows.size() <= keep)
        return;
    beginRemoveRows({}, int(keep), int(m_rows.size() - 1));
    m_rows.resize(keep);
    endRemoveRows();
}

} // namespace brevenor
