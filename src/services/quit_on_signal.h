// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

class QSocketNotifier;

namespace brevenor {

// Lets SIGTERM and SIGINT end the program the way closing its window does: the signal handler
// only writes a byte to a socket pair, and the event loop reads it and closes the top-level
// windows, so the application quits through its normal path (last window closed) with every
// destructor run. One instance per process.
class QuitOnSignal : public QObject
{
    Q_OBJECT
public:
    explicit QuitOnSignal(QObject *parent = nullptr);
    ~QuitOnSignal() override;

    QuitOnSignal(const QuitOnSignal &) = delete;
    QuitOnSignal &operator=(const QuitOnSignal &) = delete;

private:
    void onReadable();

    QSocketNotifier *m_notifier = nullptr;
};

} // namespace brevenor
