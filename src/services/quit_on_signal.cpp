// SPDX-License-Identifier: MIT
#include "services/quit_on_signal.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QWindow>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace brevenor {
namespace {

// [0] is written by the handler, [1] is watched by the event loop.
int g_fds[2] = {-1, -1};

void onSignal(int signalNumber)
{
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signalNumber);
    // Only async-signal-safe calls here; a full socket just means a quit is already pending.
    [[maybe_unused]] const ssize_t written = ::write(g_fds[0], &byte, 1);
    errno = savedErrno;
}

void installHandler(int signalNumber, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signalNumber, &action, nullptr);
}

} // namespace

QuitOnSignal::QuitOnSignal(QObject *parent) : QObject(parent)
{
    if (g_fds[0] != -1)
        throw std::logic_error("QuitOnSignal: only one instance per process");
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_fds) != 0)
        throw std::runtime_error("QuitOnSignal: socketpair failed");
    ::fcntl(g_fds[0], F_SETFL, O_NONBLOCK);
    m_notifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitOnSignal::onReadable);
    installHandler(SIGTERM, onSignal);
    installHandler(SIGINT, onSignal);
}

QuitOnSignal::~QuitOnSignal()
{
    installHandler(SIGTERM, SIG_DFL);
    installHandler(SIGINT, SIG_DFL);
    delete m_notifier;
    m_notifier = nullptr;
    ::close(g_fds[0]);
    ::close(g_fds[1]);
    g_fds[0] = g_fds[1] = -1;
}

void QuitOnSignal::onReadable()
{
    unsigned char byte = 0;
    if (::read(g_fds[1], &byte, 1) != 1)
        return;
    bool anyVisible = false;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        anyVisible = anyVisible || window->isVisible();
        window->close();
    }
    // With no window on screen (not shown yet, or already hidden) no close would end the loop.
    if (!anyVisible)
        QCoreApplication::quit();
}

} // namespace brevenor
