// SPDX-License-Identifier: MIT
#include "models/concatenated_list_model.h"

#include <algorithm>

namespace brevenor {
namespace {

// Joins several models into one flat list, their rows one after another and their roles matched by
// name. Setting the parts builds the role tables and then subscribes to each part, whose change
// signals are passed on with row numbers shifted by the rows before it. Reads go the other way: a
// joined row is traced to its part, and the role is turned back into that part's own number.
constexpr int partRole = Qt::UserRole + 1;

} // namespace

ConcatenatedListModel::ConcatenatedListModel(QObject *parent) : QAbstractListModel(parent)
{ }

// QML appends straight to m_declared, which changes no rows by itself; the declared parts take
// effect in componentComplete().
QQmlListProperty<QAbstractItemModel> ConcatenatedListModel::qmlParts()
{
    return {this, &m_declared};
}

void ConcatenatedListModel::componentComplete()
{
    setParts(m_declared);
}

void ConcatenatedListModel::setParts(const QList<QAbstractItemModel *> &parts)
{
    beginResetModel();
    // The handlers hold part indexes, so the old ones must go before the list is rebuilt; a model
    // kept in the new list would otherwise be followed twice.
    for (const Part &part : std::as_const(m_parts))
        part.model->disconnect(this);
    m_parts.clear();
    m_roleNames = {{partRole, QByteArrayLiteral("part")}};
    // Seeded with `part`, so a model's own role of that name maps to partRole, which data()
    // answers with the part's index.
    QHash<QByteArray, int> roleNamed{{QByteArrayLiteral("part"), partRole}};
    int nextRole = partRole + 1;
    for (QAbstractItemModel *model : parts) {
        Part part{model, {}, {}};
        const QHash<int, QByteArray> names = model->roleNames();
        QList<int> ownRoles = names.keys();
        // In the part's own order, so that the joined roles come out the same on every run.
        std::sort(ownRoles.begin(), ownRoles.end());
        // The first part to use a name gives it the next free number, and later parts share it. If
        // one part has 257 title and 258 price and the next has 257 price, title becomes 258 and
        // price 259, and the second part maps 259 back to 257.
        for (const int own : std::as_const(ownRoles)) {
            const QByteArray &name = names.value(own);
            auto found = roleNamed.find(name);
            if (found == roleNamed.end()) {
                found = roleNamed.insert(name, nextRole);
                m_roleNames.insert(nextRole++, name);
            }
            part.roleOf.insert(found.value(), own);
            part.ownRoleOf.insert(own, found.value());
        }
        m_parts.append(std::move(part));
    }
    for (qsizetype index = 0; index < m_parts.size(); ++index)
        follow(index);
    endResetModel();
    Q_EMIT countChanged();
}

void ConcatenatedListModel::follow(qsizetype partIndex)
{
    QAbstractItemModel *const model = m_parts.at(partIndex).model;
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this, partIndex](const QModelIndex &, int first, int last) {
                // Worked out when the signal arrives, as earlier parts may have grown or shrunk
                // since. After a part of 3 rows, an insertion at row 1 is announced at row 4.
                const int offset = offsetOf(partIndex);
                beginInsertRows({}, offset + first, offset + last);
            });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] {
        endInsertRows();
        Q_EMIT countChanged();
    });
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this, partIndex](const QModelIndex &, int first, int last) {
                const int offset = offsetOf(partIndex);
                beginRemoveRows({}, offset + first, offset + last);
            });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] {
        endRemoveRows();
        Q_EMIT countChanged();
    });
    // A part moves rows only within itself, and a move it could make is one this model can make.
    connect(model, &QAbstractItemModel::rowsAboutToBeMoved, this,
            [this, partIndex](const QModelIndex &, int first, int last, const QModelIndex &, int destination) {
                const int offset = offsetOf(partIndex);
                beginMoveRows({}, offset + first, offset + last, {}, offset + destination);
            });
    connect(model, &QAbstractItemModel::rowsMoved, this, [this] { endMoveRows(); });
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this, partIndex](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
                const Part &part = m_parts.at(partIndex);
                // An empty role list means that any role may have changed, and it stays empty
                // here.
                QList<int> changed;
                changed.reserve(roles.size());
                for (const int own : roles)
                    changed.append(part.ownRoleOf.value(own, -1));
                const int offset = offsetOf(partIndex);
                Q_EMIT dataChanged(index(offset + topLeft.row()), index(offset + bottomRight.row()), changed);
            });
    // A part that starts over, or reorders without saying which rows went where, starts this
    // model over too: the rows of the other parts could not be told apart from its own.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        endResetModel();
        Q_EMIT countChanged();
    });
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { beginResetModel(); });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { endResetModel(); });
}

// Counts only the rows before the part, so a change inside the part leaves its offset alone.
// Passing the number of parts gives the total.
int ConcatenatedListModel::offsetOf(qsizetype partIndex) const
{
    int offset = 0;
    for (qsizetype index = 0; index < partIndex; ++index)
        offset += m_parts.at(index).model->rowCount();
    return offset;
}

// Takes each part's rows off until the rest fits: with parts of 3 and 2 rows, row 4 is row 1 of
// part 1. Empty parts are passed over, and a row out of range gives {-1, -1}.
std::pair<qsizetype, int> ConcatenatedListModel::locate(int row) const
{
    if (row < 0)
        return {-1, -1};
    for (qsizetype index = 0; index < m_parts.size(); ++index) {
        const int rows = m_parts.at(index).model->rowCount();
        if (row < rows)
            return {index, row};
        row -= rows;
    }
    return {-1, -1};
}

int ConcatenatedListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : offsetOf(m_parts.size());
}

int ConcatenatedListModel::count() const
{
    return rowCount();
}

QVariant ConcatenatedListModel::data(const QModelIndex &index, int role) const
{
    const auto [partIndex, row] = locate(index.row());
    if (partIndex < 0 || index.column() != 0)
        return {};
    if (role == partRole)
        return int(partIndex);
    const Part &part = m_parts.at(partIndex);
    // A part without a role of this name yields an empty value, though other parts may have one.
    const auto own = part.roleOf.constFind(role);
    if (own == part.roleOf.cend())
        return {};
    return part.model->data(part.model->index(row, 0), own.value());
}

QHash<int, QByteArray> ConcatenatedListModel::roleNames() const
{
    return m_roleNames;
}

} // namespace brevenor
