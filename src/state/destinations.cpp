// SPDX-License-Identifier: MIT
#include "state/destinations.h"

namespace brevenor {

namespace {

// Supplies the fixed table of the root navigation as a flat, read-only list model. table() builds
// each entry through row(), and the constructor stores the result in m_rows, which the model's
// methods, screens() and indexOf() all read. A position from indexOf() therefore fits both the
// model's rows and the list from screens(). Labels are translated when table() runs, so a model
// keeps the language it was made in.
Destination row(const char *name, const QString &label, const char *icon, const char *sequence, const char *screenFile)
{
    return {QString::fromLatin1(name), label, QString::fromLatin1(icon),
            KeyboardShortcut(QString::fromLatin1(sequence), Destinations::tr("Go to %1").arg(label)),
            QString::fromLatin1(screenFile)};
}

} // namespace

// For the chart entry this gives qrc:/Brevenor/screens/ChartScreen.qml.
QUrl Destination::screen() const
{
    // Where the module puts its screens/ folder.
    return QUrl(QStringLiteral("qrc:/Brevenor/screens/") + screenFile);
}

QList<Destination> Destinations::table()
{
    return {
        row("home", tr("Home"), "dashboard", "Ctrl+1", "DashboardScreen.qml"),
        row("chart", tr("Chart"), "show_chart", "Ctrl+2", "ChartScreen.qml"),
        row("positions", tr("Positions"), "pending_actions", "Ctrl+3", "PositionsScreen.qml"),
        row("history", tr("History"), "history", "Ctrl+4", "HistoryScreen.qml"),
        row("settings", tr("Settings"), "settings", "Ctrl+5", "SettingsScreen.qml"),
    };
}

Destinations::Destinations(QObject *parent) : QAbstractListModel(parent), m_rows(table())
{ }

int Destinations::rowCount(const QModelIndex &parent) const
{
    // A valid parent is itself a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : count();
}

QVariant Destinations::data(const QModelIndex &index, int role) const
{
    // Turns away an invalid index, one of another model and one past the last row, so at() below
    // stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Destination &destination = m_rows.at(index.row());
    switch (role) {
    case NameRole:
        return destination.name;
    case LabelRole:
        return destination.label;
    case IconRole:
        return destination.iconName;
    case SequenceRole:
        return destination.shortcut.sequence();
    case KeysRole:
        return destination.shortcut.nativeText();
    case ScreenRole:
        return destination.screen();
    default:
        return {};
    }
}

QHash<int, QByteArray> Destinations::roleNames() const
{
    // Delegates in QML reach a role only by its name here, so a new Role needs an entry here as
    // well as a case in data().
    return {{NameRole, "name"},         {LabelRole, "label"}, {IconRole, "iconName"},
            {SequenceRole, "sequence"}, {KeysRole, "keys"},   {ScreenRole, "screen"}};
}

QList<QUrl> Destinations::screens() const
{
    QList<QUrl> urls;
    for (const Destination &destination : m_rows)
        urls.append(destination.screen());
    return urls;
}

int Destinations::indexOf(const QString &name) const
{
    // The comparison is exact and case-sensitive: "chart" gives 1, "Chart" gives -1.
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).name == name)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace brevenor
