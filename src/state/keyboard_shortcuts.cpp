// SPDX-License-Identifier: MIT
#include "state/keyboard_shortcuts.h"

#include "records/shortcut_sheet_row.h"
#include "state/destinations.h"

#include <QKeySequence>

namespace brevenor {

// Builds the key table once, at construction, and copies it into the sheet model, destinations
// first. A shortcut's native text is computed from m_sequence, since the parameter has been moved
// from by then, so m_sequence must stay declared before m_nativeText.
KeyboardShortcut::KeyboardShortcut(QString sequence, QString action)
    : m_sequence(std::move(sequence)),
      m_nativeText(QKeySequence(m_sequence, QKeySequence::PortableText).toString(QKeySequence::NativeText)),
      m_action(std::move(action))
{ }

KeyboardShortcuts::KeyboardShortcuts(QObject *parent)
    : QObject(parent),
      m_buy(QStringLiteral("Ctrl+Shift+B"), tr("Buy (asks for confirmation)")),
      m_sell(QStringLiteral("Ctrl+Shift+S"), tr("Sell (asks for confirmation)")),
      m_refresh(QStringLiteral("F5"), tr("Refresh")),
      m_help(QStringLiteral("F1"), tr("Show keyboard shortcuts")),
      m_largerText(QStringLiteral("Ctrl++"), tr("Larger text")),
      m_smallerText(QStringLiteral("Ctrl+-"), tr("Smaller text")),
      m_defaultText(QStringLiteral("Ctrl+0"), tr("Default text size")),
      m_sheet(KeyedListModel::of<ShortcutSheetRow>(*this))
{
    // The destinations first, in the order of the navigation bar.
    QList<KeyboardShortcut> destinations;
    for (const Destination &destination : Destinations::table())
        destinations.append(destination.shortcut);
    // The sheet takes its order from the list below, not from the members' declaration: help comes
    // last. A new member must be added there too, or the sheet omits it.
    QList<ShortcutSheetRow> rows;
    for (const KeyboardShortcut &shortcut :
         destinations + QList{m_buy, m_sell, m_refresh, m_largerText, m_smallerText, m_defaultText, m_help})
        rows.append({shortcut.sequence(), shortcut.nativeText(), shortcut.action()});
    m_sheet->setRecords(rows);
}

QString KeyboardShortcuts::named(const QString &label, const QString &keys)
{
    // "Refresh" with "F5" gives "Refresh (F5)". Passing both texts to one arg() call keeps a "%2"
    // inside the label from being replaced.
    return keys.isEmpty() ? label : tr("%1 (%2)").arg(label, keys);
}

} // namespace brevenor
