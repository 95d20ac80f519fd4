// SPDX-License-Identifier: MIT
#include "services/timer_source.h"

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

namespace brevenor {
namespace {

struct LaterDeleter
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

class QtTimer final : public TimerSource::Timer
{
public:
    // Parented to the application, so that a timer whose deletion is still pending when the
    // event loop has ended goes with the application instead of leaking.
    QtTimer(std::chrono::milliseconds interval, bool repeating, std::function<void()> callback)
        : m_timer(new QTimer(QCoreApplication::instance()))
    {
        m_timer->setSingleShot(!repeating);
        m_timer->setInterval(interval);
        QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), std::move(callback));
        m_timer->start();
    }

    // The owner may drop a timer from inside its own callback (a retry that fails at once
    // schedules the next one), so the QTimer goes later; it is stopped and cut off at once.
    ~QtTimer() override
    {
        m_timer->stop();
        m_timer->disconnect();
    }

private:
    std::unique_ptr<QTimer, LaterDeleter> m_timer;
};

class QtTimerSource final : public TimerSource
{
public:
    std::unique_ptr<Timer> start(std::chrono::milliseconds interval, bool repeating,
                                 std::function<void()> callback) override
    {
        return std::make_unique<QtTimer>(interval, repeating, std::move(callback));
    }
};

} // namespace

std::shared_ptr<TimerSource> TimerSource::system()
{
    static const auto source = std::make_shared<QtTimerSource>();
    return source;
}

} // namespace brevenor
