// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QQmlListProperty>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace brevenor {

// Several list models shown as one, part after part, for a screen that scrolls through more than
// one list: a list view then makes only the rows in sight, and the lists' own rows keep their
// delegates across refreshes, as each part's changes reach the view as the same insertions,
// removals, moves and updates, shifted by the rows of the parts above.
//
// The roles are those of all parts, joined by name: a row answers the roles of its own part and
// nothing for the others'. The role "part" gives the index of the row's part in `parts`, for a
// view's sections and for choosing a row's delegate.
//
//   ConcatenatedListModel { parts: [TradingProvider.pendingOrders, TradingProvider.positions] }
class ConcatenatedListModel : public QAbstractListModel, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // Set once, when the model is made; the parts' roles must be known by then.
    Q_PROPERTY(QQmlListProperty<QAbstractItemModel> parts READ qmlParts CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit ConcatenatedListModel(QObject *parent = nullptr);

    // What the QML property sets, for C++ owners: the parts in order, each shown below the last.
    void setParts(const QList<QAbstractItemModel *> &parts);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const;

    void classBegin() override { }
    void componentComplete() override;

Q_SIGNALS:
    void countChanged();

private:
    struct Part
    {
        // Outlives this model: the parts are the holders' lists, made before any view.
        QAbstractItemModel *model;
        // The part's own role for each role of this model; absent where the part has none.
        QHash<int, int> roleOf;
        // This model's role for each of the part's own.
        QHash<int, int> ownRoleOf;
    };

    QQmlListProperty<QAbstractItemModel> qmlParts();
    void follow(qsizetype partIndex);
    // The first row of part `partIndex` in this model.
    int offsetOf(qsizetype partIndex) const;
    // The part that holds this model's `row`, and the row within it; {-1, -1} when none does.
    std::pair<qsizetype, int> locate(int row) const;

    QList<QAbstractItemModel *> m_declared;
    QList<Part> m_parts;
    QHash<int, QByteArray> m_roleNames;
    int m_partRole = 0;
};

} // namespace brevenor
