// SPDX-License-Identifier: MIT
// Renders the start-up views (splash, login, registration, disclaimer), the keyboard shortcut
// sheet and the control kit in each theme to PNG files, headless, for a person to look at. The
// servers are fakes on loopback; the token goes to a throw-away keyring.
//
//   brevenor_screenshots OUTPUT_DIR   (run through tests/integration/run_with_keyring.sh)

#include "shell_fixture.h"

#include "services/offline_network.h"
#include "support/fake_http_server.h"

#include <QDir>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <cstdio>
#include <functional>

using namespace std::chrono_literals;
using brevenor::test::FakeHttpServer;
using brevenor::test::FakeReply;
using brevenor::test::Shell;

namespace {

// Takes one set of pictures per theme, each view function being a scene of its own. A scene sets
// up its fake account server, resets the stores and only then builds a Shell, so the program
// starts in the state to be drawn. It then alternates waitFor, settle and save. A wait that times
// out ends only its own scene: the failure is remembered in m_failed, the later scenes still run,
// and main turns it into the exit code.
class Renderer
{
public:
    explicit Renderer(QString outputDir) : m_outputDir(std::move(outputDir)) { }

    // Stays true once set, so one failed view in the first theme still counts after the last.
    bool failed() const { return m_failed; }

    void renderTheme(const QString &mode)
    {
        // Set before any scene, because resetStores, the file names and the failure messages all
        // read it.
        m_mode = mode;
        splash();
        splashRetrying();
        signInViews();
        disclaimerAndRoot();
        kit();
    }

private:
    // Holds the splash: a stored token and an account server that never answers.
    void splash()
    {
        FakeHttpServer silent;
        silent.setHandler([](const brevenor::test::RecordedRequest &) {
            FakeReply reply;
            // The request stays open, so start-up cannot move past the splash while the picture is
            // taken.
            reply.neverAnswer = true;
            return reply;
        });
        brevenor::test::resetStores(silent.baseUrl(), m_backend.baseUrl(), m_mode);
        brevenor::test::storeToken(QStringLiteral("token-1"));
        // Built after the server, and so destroyed before it: the shell does not outlive the
        // server it talks to.
        Shell shell;
        if (!waitFor(QStringLiteral("splash"), [&] { return shell.shown(QStringLiteral("splash")) != nullptr; }))
            return;
        settle(shell);
        save(shell, QStringLiteral("splash"));
    }

    // The splash once a start-up try has failed: why it stays, and the ways on.
    void splashRetrying()
    {
        FakeHttpServer failing;
        // Here the server does answer, but with a failure, which brings up the retry controls
        // instead of an endless wait.
        failing.setHandler([](const brevenor::test::RecordedRequest &) { return FakeReply::json(503, "{}"); });
        brevenor::test::resetStores(failing.baseUrl(), m_backend.baseUrl(), m_mode);
        brevenor::test::storeToken(QStringLiteral("token-1"));
        Shell shell;
        if (!waitFor(QStringLiteral("splash retry"),
                     [&] { return shell.shown(QStringLiteral("startupRetry")) != nullptr; }))
            return;
        settle(shell);
        save(shell, QStringLiteral("splash-retry"));
        shell.window()->resize(360, 640);
        settle(shell);
        save(shell, QStringLiteral("splash-retry-narrow"));
    }

    void signInViews()
    {
        FakeHttpServer accounts;
        accounts.setHandler([](const brevenor::test::RecordedRequest &) {
            // Every request is refused, so the sign-in below must end in the error box whatever is
            // typed.
            return FakeReply::json(401, R"({"detail":"Invalid email or password"})");
        });
        brevenor::test::resetStores(accounts.baseUrl(), m_backend.baseUrl(), m_mode);
        // No token was stored for this scene, so the shell opens on the login form and not on the
        // splash.
        Shell shell;
        if (!waitFor(QStringLiteral("login"), [&] { return shell.shown(QStringLiteral("loginScreen")) != nullptr; }))
            return;
        settle(shell);
        save(shell, QStringLiteral("login"));

        shell.typeInto(shell.shown(QStringLiteral("emailField")), QStringLiteral("ann@example.com"));
        shell.typeInto(shell.shown(QStringLiteral("passwordField")), QStringLiteral("wrong password"));
        shell.press(Qt::Key_Return);
        if (!waitFor(QStringLiteral("login error"), [&] { return shell.shown(QStringLiteral("errorBox")) != nullptr; }))
            return;
        settle(shell);
        save(shell, QStringLiteral("login-error"));

        shell.window()->resize(360, 640);
        settle(shell);
        save(shell, QStringLiteral("login-narrow"));
        // Back to the wide size before the registration page is opened, or its pictures would come
        // out narrow.
        shell.window()->resize(1100, 760);

        shell.click(shell.shown(QStringLiteral("createAccountButton")));
        // Waits for the page change to end as well. The login page has a passwordField too, so the
        // lookups below could otherwise meet the page that is leaving.
        if (!waitFor(QStringLiteral("registration"), [&] {
                return shell.shown(QStringLiteral("registerScreen"))
                    && !shell.object(QStringLiteral("pages"))->property("busy").toBool();
            }))
            return;
        settle(shell);
        save(shell, QStringLiteral("register"));

        // Both entries match, so a mismatch cannot be what the form complains of. No condition is
        // awaited after Return: the 600 ms in settle are the time the form has to respond.
        shell.typeInto(shell.shown(QStringLiteral("passwordField")), QStringLiteral("short"));
        shell.typeInto(shell.shown(QStringLiteral("confirmField")), QStringLiteral("short"));
        shell.press(Qt::Key_Return);
        settle(shell);
        save(shell, QStringLiteral("register-error"));
    }

    void disclaimerAndRoot()
    {
        FakeHttpServer accounts;
        brevenor::test::serveAccounts(accounts);
        brevenor::test::resetStores(accounts.baseUrl(), m_backend.baseUrl(), m_mode);
        // The stored token replaces typing in the login form, so the disclaimer is the first view
        // to wait for.
        brevenor::test::storeToken(QStringLiteral("token-1"));
        Shell shell;
        if (!waitFor(QStringLiteral("disclaimer"), [&] { return shell.isOpen(QStringLiteral("disclaimerDialog")); }))
            return;
        settle(shell);
        save(shell, QStringLiteral("disclaimer"));

        shell.window()->resize(360, 640);
        settle(shell);
        save(shell, QStringLiteral("disclaimer-narrow"));
        shell.window()->resize(1100, 760);

        // Return accepts the disclaimer here, where enterDestination in the backend fixture clicks
        // its confirm button.
        shell.press(Qt::Key_Return);
        if (!waitFor(QStringLiteral("root"), [&] { return shell.shown(QStringLiteral("rootScreen")) != nullptr; }))
            return;
        settle(shell);
        save(shell, QStringLiteral("root"));

        shell.press(Qt::Key_F1);
        if (!waitFor(QStringLiteral("shortcut sheet"), [&] { return shell.isOpen(QStringLiteral("shortcutSheet")); }))
            return;
        settle(shell);
        save(shell, QStringLiteral("shortcuts"));

        // Opened on the narrow window, as a user of one would see it, not caught mid-resize.
        shell.press(Qt::Key_Escape);
        // The sheet must be fully gone before F1 is pressed again, so that the key opens it afresh
        // at the narrow size.
        if (!waitFor(QStringLiteral("sheet closed"),
                     [&] { return !shell.object(QStringLiteral("shortcutSheet"))->property("visible").toBool(); }))
            return;
        shell.window()->resize(360, 640);
        settle(shell);
        shell.press(Qt::Key_F1);
        if (!waitFor(QStringLiteral("narrow shortcut sheet"),
                     [&] { return shell.isOpen(QStringLiteral("shortcutSheet")); }))
            return;
        settle(shell);
        save(shell, QStringLiteral("shortcuts-narrow"));
        shell.window()->resize(1100, 760);
    }

    // Draws the control gallery without a Shell, in a bare engine. Each pass has an engine of its
    // own, since initial properties only reach root objects that are loaded after they are set.
    void kit()
    {
        for (const bool withDialog : {false, true}) {
            brevenor::test::resetStores(m_backend.baseUrl(), m_backend.baseUrl(), m_mode);
            QQmlApplicationEngine engine;
            engine.addImportPath(QStringLiteral("qrc:/"));
            // The import path, the offline setting and the initial properties all come before
            // load, which builds the objects at once.
            brevenor::keepEngineOffline(engine);
            engine.setInitialProperties({{QStringLiteral("withDialog"), withDialog}});
            engine.load(QUrl::fromLocalFile(QStringLiteral(BREVENOR_KIT_GALLERY)));
            // A failed load leaves no root objects, and a root that is not a window fails the
            // cast. Both end as null and are reported below.
            auto *window = engine.rootObjects().isEmpty()
                ? nullptr
                : qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
            if (!window) {
                fail(QStringLiteral("the control gallery did not load"));
                // Leaves the loop as well, since the second pass would load the same file.
                return;
            }
            // The same pause as settle, which asks for a Shell that this scene does not have.
            QTest::qWait(600);
            write(window->grabWindow(), withDialog ? QStringLiteral("kit-dialog") : QStringLiteral("kit"));
        }
    }

    bool waitFor(const QString &what, const std::function<bool()> &condition)
    {
        // Runs the event loop while it waits, for up to 20 seconds instead of the default five.
        if (QTest::qWaitFor(condition, 20000))
            return true;
        fail(QStringLiteral("%1 (%2) did not appear").arg(what, m_mode));
        return false;
    }

    // Lets the theme finish blending in from golden and transitions come to rest.
    static void settle(const Shell &) { QTest::qWait(600); }

    void save(const Shell &shell, const QString &view) { write(shell.grab(), view); }

    void write(const QImage &image, const QString &view)
    {
        // The view "login-narrow" in the dark theme becomes login-narrow-dark.png.
        const QString path = QDir(m_outputDir).filePath(QStringLiteral("%1-%2.png").arg(view, m_mode));
        // The suffix selects the PNG format. A null image, as from a failed grab, cannot be saved
        // either and is reported here too.
        if (!image.save(path))
            fail(QStringLiteral("could not write %1").arg(path));
        else
            std::printf("%s\n", qPrintable(path));
    }

    void fail(const QString &why)
    {
        // Messages go to stderr, so stdout holds nothing but the paths of written pictures.
        std::fprintf(stderr, "screenshots: %s\n", qPrintable(why));
        m_failed = true;
    }

    const QString m_outputDir;
    QString m_mode;
    // Never answered with anything useful: the root navigation only needs somewhere on loopback to poll.
    FakeHttpServer m_backend;
    bool m_failed = false;
};

} // namespace

// Exits with 2 when the tool cannot run as called, 1 when the folder or any picture failed, and 0
// otherwise.
int main(int argc, char *argv[])
{
    // Declared first, so it is still there when the renderer and its server are destroyed.
    const brevenor::test::HeadlessTool tool(argc, argv);
    if (!tool.canRun("OUTPUT_DIR"))
        return 2;
    const QString outputDir = tool.argument();
    // mkpath also succeeds for a folder that exists, so a repeated run writes over the earlier
    // pictures.
    if (!QDir().mkpath(outputDir)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(outputDir));
        return 1;
    }

    Renderer renderer(outputDir);
    // A full run writes 15 pictures in each of three themes, 45 in all.
    for (const QString &mode : {QStringLiteral("light"), QStringLiteral("dark"), QStringLiteral("golden")})
        renderer.renderTheme(mode);
    return renderer.failed() ? 1 : 0;
}
