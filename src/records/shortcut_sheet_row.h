// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

namespace brevenor {

// One line of the shortcut sheet: the keys as a person reads them, and what they do.
struct ShortcutSheetRow
{
    Q_GADGET
    Q_PROPERTY(QString keys MEMBER keys CONSTANT)
    Q_PROPERTY(QString action MEMBER action CONSTANT)

public:
    QString sequence; // the portable form, "Ctrl+Shift+B": the same on every platform
    QString keys;
    QString action;

    QVariant rowKey() const { return sequence; }

    bool operator==(const ShortcutSheetRow &) const = default;
};

} // namespace brevenor
