// SPDX-License-Identifier: MIT
#pragma once

#include "models/keyed_list_model.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brevenor {

// One key sequence of the main screens and what it does.
class KeyboardShortcut
{
    Q_GADGET
    QML_VALUE_TYPE(keyboardShortcut)
    // The portable form that a Shortcut item takes: "Ctrl+Shift+B".
    Q_PROPERTY(QString sequence READ sequence CONSTANT)
    // The form a person reads on this platform; tooltips, descriptions and the sheet show this.
    Q_PROPERTY(QString nativeText READ nativeText CONSTANT)
    Q_PROPERTY(QString action READ action CONSTANT)

public:
    KeyboardShortcut() = default;
    KeyboardShortcut(QString sequence, QString action);

    QString sequence() const { return m_sequence; }
    QString nativeText() const { return m_nativeText; }
    QString action() const { return m_action; }

private:
    QString m_sequence;
    QString m_nativeText;
    QString m_action;
};

// The one table of the main screens' keys. The Shortcut items take their sequences from it,
// buttons name their key from it and the shortcut sheet lists it, so a key changed here changes
// everywhere it is shown. The destinations' keys come from their own table (destinations.h).
class KeyboardShortcuts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(brevenor::KeyboardShortcut buy READ buy CONSTANT)
    Q_PROPERTY(brevenor::KeyboardShortcut sell READ sell CONSTANT)
    Q_PROPERTY(brevenor::KeyboardShortcut refresh READ refresh CONSTANT)
    Q_PROPERTY(brevenor::KeyboardShortcut help READ help CONSTANT)
    // The program's own text size, as a browser's zoom; they work on every screen.
    Q_PROPERTY(brevenor::KeyboardShortcut largerText READ largerText CONSTANT)
    Q_PROPERTY(brevenor::KeyboardShortcut smallerText READ smallerText CONSTANT)
    Q_PROPERTY(brevenor::KeyboardShortcut defaultText READ defaultText CONSTANT)
    // Every shortcut in the order the sheet lists it, with the roles "keys" (native text) and
    // "action".
    Q_PROPERTY(brevenor::KeyedListModel *sheet READ sheet CONSTANT)

public:
    explicit KeyboardShortcuts(QObject *parent = nullptr);

    // What a tooltip shows for a control with a key: "Home (Ctrl+1)"; only `label` without one.
    Q_INVOKABLE static QString named(const QString &label, const QString &keys);

    KeyboardShortcut buy() const { return m_buy; }
    KeyboardShortcut sell() const { return m_sell; }
    KeyboardShortcut refresh() const { return m_refresh; }
    KeyboardShortcut help() const { return m_help; }
    KeyboardShortcut largerText() const { return m_largerText; }
    KeyboardShortcut smallerText() const { return m_smallerText; }
    KeyboardShortcut defaultText() const { return m_defaultText; }
    KeyedListModel *sheet() const { return m_sheet; }

private:
    KeyboardShortcut m_buy;
    KeyboardShortcut m_sell;
    KeyboardShortcut m_refresh;
    KeyboardShortcut m_help;
    KeyboardShortcut m_largerText;
    KeyboardShortcut m_smallerText;
    KeyboardShortcut m_defaultText;
    KeyedListModel *m_sheet;
};

} // namespace brevenor
