// SPDX-License-Identifier: MIT
// A remote hand for an unchanged client: bench/refresh_cost.sh and bench/large_lists.sh load this library into the real
// brevenor program with LD_PRELOAD, so the process measured is the program itself, with its own
// main(), QML module, holders and HTTP, in whichever tree it was built. The program has no options
// to pick a screen, so the script asks this library to click items by objectName, and to count
// the frames the windows put out. It links Qt alone, never the client's library, so one build of
// it serves the client of any commit.
//
// It stays inert unless both variables are set:
//   BREVENOR_PROBE_COMMANDS  a FIFO the script writes lines to: "ID VERB [NAME]"
//   BREVENOR_PROBE_REPLIES   a file this library appends lines to: "ID ANSWER"
// Verbs: "click NAME" (clicked | absent), "shown NAME" (shown | absent), "frames" (frames N),
// "backend" (software | rhi | other),
//   "watch NAME" (watching): from now, note the first frame after which NAME is shown;
//   "seen" (at SECONDS | absent): that frame's CLOCK_MONOTONIC time, as Python's time.monotonic();
//   "stallwatch" (watching): from now, time how long the window's thread stays away from its
//     event loop, by a 5 ms timer's lateness (the timer runs only while watched);
//   "stall" (stall MS): the longest such time since "stallwatch", which it ends.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <optional>

namespace {

double monotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The first visible item of that name; a hidden item's subtree is skipped, so screens kept alive
// behind the current one, and dialogs that are closed, are never found.
QQuickItem *findShown(QQuickItem *item, const QString &name)
{
    if (!item->isVisible())
        return nullptr;
    if (item->objectName() == name)
        return item;
    const auto children = item->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findShown(child, name))
            return found;
    }
    return nullptr;
}

class Probe : public QObject
{
public:
    Probe(int commandFd, int replyFd, QObject *parent)
        : QObject(parent),
          m_commandFd(commandFd),
          m_replyFd(replyFd),
          m_notifier(commandFd, QSocketNotifier::Read, this)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, &Probe::readCommands);
        m_stallTimer.setTimerType(Qt::PreciseTimer);
        m_stallTimer.setInterval(stallTick);
        connect(&m_stallTimer, &QTimer::timeout, this,
                [this] { m_longestStall = std::max(m_longestStall, m_sinceTick.restart() - stallTick); });
        watchWindows();
    }

    ~Probe() override
    {
        ::close(m_commandFd);
        ::close(m_replyFd);
    }

private:
    // Windows made after the start are taken in at the next command; frames drawn before a
    // window is watched are not counted, and the script reads differences only.
    void watchWindows()
    {
        const auto windows = QGuiApplication::topLevelWindows();
        for (QWindow *window : windows) {
            auto *quick = qobject_cast<QQuickWindow *>(window);
            if (!quick || m_watched.contains(quick))
                continue;
            m_watched.append(quick);
            // Direct: a threaded render loop emits this from its render thread.
            connect(
                quick, &QQuickWindow::frameSwapped, this, [this] { m_frames.fetch_add(1); }, Qt::DirectConnection);
            // On this thread: the look-up walks the items.
            connect(quick, &QQuickWindow::frameSwapped, this, [this] {
                QQuickWindow *window = nullptr;
                if (!m_watchedName.isEmpty() && !m_seenAt && shown(m_watchedName, &window))
                    m_seenAt = monotonicSeconds();
            });
        }
    }

    QQuickItem *shown(const QString &name, QQuickWindow **windowOut) const
    {
        for (const QPointer<QQuickWindow> &window : m_watched) {
            if (!window || !window->isVisible())
                continue;
            if (QQuickItem *item = findShown(window->contentItem(), name)) {
                *windowOut = window;
                return item;
            }
        }
        return nullptr;
    }

    QByteArray answer(const QByteArray &verb, const QString &name)
    {
        watchWindows();
        QQuickWindow *window = nullptr;
        if (verb == "frames")
            return "frames " + QByteArray::number(m_frames.load());
        if (verb == "backend") {
            for (const QPointer<QQuickWindow> &watched : m_watched) {
                if (!watched || !watched->rendererInterface())
                    continue;
                const auto api = watched->rendererInterface()->graphicsApi();
                return api == QSGRendererInterface::Software   ? "software"
                    : QSGRendererInterface::isApiRhiBased(api) ? "rhi"
                                                               : "other";
            }
            return "absent";
        }
        if (verb == "shown")
            return shown(name, &window) ? "shown" : "absent";
        if (verb == "watch") {
            m_watchedName = name;
            m_seenAt.reset();
            return "watching";
        }
        if (verb == "seen")
            return m_seenAt ? "at " + QByteArray::number(*m_seenAt, 'f', 6) : "absent";
        if (verb == "stallwatch") {
            m_longestStall = 0;
            m_sinceTick.start();
            m_stallTimer.start();
            return "watching";
        }
        if (verb == "stall") {
            m_stallTimer.stop();
            return "stall " + QByteArray::number(m_longestStall);
        }
        if (verb == "click") {
            QQuickItem *item = shown(name, &window);
            if (!item)
                return "absent";
            const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
            return "clicked";
        }
        return "unknown";
    }

    void readCommands()
    {
        char chunk[512];
        const ssize_t got = ::read(m_commandFd, chunk, sizeof chunk);
        if (got <= 0)
            return;
        m_pending.append(chunk, got);
        qsizetype end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            const QList<QByteArray> words = m_pending.left(end).simplified().split(' ');
            m_pending.remove(0, end + 1);
            if (words.size() < 2)
                continue;
            const QByteArray reply = words[0] + ' ' + answer(words[1], QString::fromUtf8(words.value(2))) + '\n';
            // One write of a short line to a file opened for appending lands whole.
            if (::write(m_replyFd, reply.constData(), size_t(reply.size())) < 0)
                qWarning("refresh probe: the reply could not be written");
        }
    }

    int m_commandFd;
    int m_replyFd;
    QSocketNotifier m_notifier;
    QByteArray m_pending;
    QList<QPointer<QQuickWindow>> m_watched;
    std::atomic<quint64> m_frames{0};
    QString m_watchedName;
    std::optional<double> m_seenAt;
    static constexpr int stallTick = 5;
    QTimer m_stallTimer;
    QElapsedTimer m_sinceTick;
    qint64 m_longestStall = 0;
};

void startProbe()
{
    const QByteArray commands = qgetenv("BREVENOR_PROBE_COMMANDS");
    const QByteArray replies = qgetenv("BREVENOR_PROBE_REPLIES");
    if (commands.isEmpty() || replies.isEmpty() || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    // Read and write ends both held: the FIFO then never reports an end when the script's echo
    // closes it, so the notifier fires only for new lines.
    const int commandFd = ::open(commands.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    const int replyFd = ::open(replies.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (commandFd < 0 || replyFd < 0) {
        qWarning("refresh probe: cannot open %s or %s", commands.constData(), replies.constData());
        return;
    }
    // Made from the event loop, once the program has loaded its window.
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [commandFd, replyFd] { new Probe(commandFd, replyFd, QCoreApplication::instance()); });
}

} // namespace

// Runs in the application object's constructor, which the program's main() makes.
Q_COREAPP_STARTUP_FUNCTION(startProbe)
