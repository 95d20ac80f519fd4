// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

namespace brevenor {

// One line of the activity log, a row of the activity list.
struct ActivityLine
{
    Q_GADGET
    Q_PROPERTY(QString line MEMBER line CONSTANT)

public:
    // How many lines had been logged when this one was, counting it: two equal texts logged
    // one after the other are still two rows.
    quint64 number = 0;
    QString line;

    QVariant rowKey() const { return QVariant::fromValue(number); }

    bool operator==(const ActivityLine &) const = default;
};

} // namespace brevenor
