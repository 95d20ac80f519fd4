// SPDX-License-Identifier: MIT
#pragma once

#include "state/keyboard_shortcuts.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace brevenor {

// One place of the root navigation: its page tab, its key and the screen it shows.
struct Destination
{
    // How code, tests and tools address it; never shown.
    QString name;
    QString label;
    // A glyph of the icon font.
    QString iconName;
    // Its key, with "Go to <label>" as what it does.
    KeyboardShortcut shortcut;
    // Its screen's file in the module's screens/ folder.
    QString screenFile;

    QUrl screen() const;
};

// The destinations of the root navigation in the order of the navigation bar. The bar, the stack
// of screens, the keys and the shortcut sheet are all made from this one table, so a destination
// is added here and in its screen file, nowhere else.
// Roles: "name", "label", "iconName", "sequence" (the portable key), "keys" (the key as the
// platform writes it) and "screen" (the screen's URL).
class Destinations : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int count READ count CONSTANT)
    // The screens' URLs, in the order of the table.
    Q_PROPERTY(QList<QUrl> screens READ screens CONSTANT)

public:
    enum Role { NameRole = Qt::UserRole + 1, LabelRole, IconRole, SequenceRole, KeysRole, ScreenRole };

    explicit Destinations(QObject *parent = nullptr);

    static QList<Destination> table();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(m_rows.size()); }
    QList<QUrl> screens() const;
    // The position of the destination called `name`; -1 for none.
    Q_INVOKABLE int indexOf(const QString &name) const;

private:
    QList<Destination> m_rows;
};

} // namespace brevenor
