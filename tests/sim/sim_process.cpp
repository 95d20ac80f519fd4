// SPDX-License-Identifier: MIT
#include "sim_process.h"

#include "support/test_main.h"

#include <QDeadlineTimer>

#include <csignal>
#include <sys/prctl.h>

namespace brevenor::test {

SimProcess::~SimProcess()
{
    // A test that fails before stop() leaves the process running, so it is killed here, with at
    // most five seconds spent waiting for its end.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool SimProcess::start(const QString &dataDir, const QStringList &extra)
{
    // The same object can be started again after stop(). Lines left from the earlier run would
    // otherwise be parsed below as the new run's addresses.
    m_output.clear();
    m_backendUrl.clear();
    m_accountUrl.clear();
    // Standard error goes straight to the test's own, so m_output holds standard output alone,
    // whose first two lines are parsed below.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The simulator ends with the test binary, even when the test is killed.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process.start(QStringLiteral(BREVENOR_SIM_PATH),
                    QStringList{QStringLiteral("--backend-port"), QStringLiteral("0"), QStringLiteral("--account-port"),
                                QStringLiteral("0"), QStringLiteral("--data-dir"), dataDir}
                        + extra);
    if (!m_process.waitForStarted(10000))
        return false;
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        const QList<QByteArray> lines = m_output.split('\n');
        // split() gives one piece more than there are newlines: "backend U\naccount V\n" makes
        // three, the last empty, while "backend U\nacc" makes two and the loop reads on. An
        // address cut off mid-line is thus never accepted.
        if (lines.size() >= 3) { // two complete lines
            const QList<QByteArray> first = lines[0].split(' '), second = lines[1].split(' ');
            if (first.size() == 2 && first[0] == "backend" && second.size() == 2 && second[0] == "account") {
                m_backendUrl = QString::fromUtf8(first[1]);
                m_accountUrl = QString::fromUtf8(second[1]);
                return true;
            }
            return false;
        }
        if (!m_process.waitForReadyRead(int(deadline.remainingTime())))
            return false;
        m_output += m_process.readAllStandardOutput();
    }
    return false;
}

bool SimProcess::stop()
{
    m_process.terminate();
    const bool finished = m_process.waitForFinished(10000);
    // Read after the exit, so that text printed while shutting down is included; output() can
    // still return it afterwards.
    m_output += m_process.readAllStandardOutput();
    return finished && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0
        && m_output.contains("stopped");
}

QString SimProcess::output()
{
    m_output += m_process.readAllStandardOutput();
    return QString::fromUtf8(m_output);
}

http::Response call(const QByteArray &method, const QString &url, const QByteArray &body, const QByteArray &token)
{
    http::Request request;
    request.method = method;
    request.url = QUrl(url);
    request.body = body;
    request.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    // Without a token the header is left out altogether, which is how a signed-out client asks.
    if (!token.isEmpty())
        request.headers.append(qMakePair(QByteArray("Authorization"), QByteArray("Bearer " + token)));
    return finish(http::send(std::move(request)));
}

Json bodyJson(const http::Response &response)
{
    return Json::parse(response.body.constData(), response.body.constData() + response.body.size(), nullptr, false);
}

} // namespace brevenor::test
