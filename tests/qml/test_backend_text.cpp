// SPDX-License-Identifier: MIT
#include "backend_fixture.h"
#include "shell_fixture.h"
#include "support/foreign_listener.h"
#include "support/test_main.h"
#include "support/visual_tree.h"

#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

using brevenor::test::FakeBackend;
using brevenor::test::FakeHttpServer;
using brevenor::test::FakeReply;
using brevenor::test::ForeignListener;
using brevenor::test::Shell;
using Json = nlohmann::ordered_json;

namespace {

// What a hostile backend puts in a text field `name`: markup that would be drawn bold and italic,
// an entity, an image on another host, and a right-to-left override inside a symbol.
QString hostile(const ForeignListener &listener, const QString &name)
{
    return QStringLiteral("<b>%1</b><i>!</i> &amp; <img src=\"%2/%1.png\"> XAU\u202eDSU").arg(name, listener.url());
}

// The same text as a view must show it: literally, without the invisible override.
QString shownForm(const ForeignListener &listener, const QString &name)
{
    return QStringLiteral("<b>%1</b><i>!</i> &amp; <img src=\"%2/%1.png\"> XAUDSU").arg(name, listener.url());
}

QByteArray jsonText(const QString &text)
{
    return QByteArray::fromStdString(Json(text.toStdString()).dump());
}

bool isTextItem(const QQuickItem *item)
{
    return item->inherits("QQuickText");
}

bool hasFormatCharacter(const QString &text)
{
    for (const char32_t codePoint : text.toUcs4()) {
        if (QChar::category(codePoint) == QChar::Other_Format)
            return true;
    }
    return false;
}

// Long enough for a fetch that a view started to have reached the listener.
void dwell()
{
    QTest::qWait(300);
}

using Step = std::function<void(Shell &)>;

} // namespace

Q_DECLARE_METATYPE(Step)

class BackendTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(brevenor::test::usesPrivateKeyring(),
                 "run through tests/integration/run_with_keyring.sh: these tests store sign-in tokens");
    }

    void init()
    {
        m_backend = std::make_unique<FakeBackend>();
        brevenor::test::resetForTrading(m_accounts, m_backend->server);
        serveHostileAccounts();
        serveHostileBackend();
        QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/Brevenor/")));
    }

    // Every view and notice that shows text from the backend or the account server, fed markup
    // and a bidi override: the text reads as it came (the override aside), no text item on the
    // screen draws markup or holds a format character, and nothing is fetched from the image's
    // host.
    void hostileTextShowsAsItReads_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("field");
        QTest::addColumn<Step>("step");
        const Step nothing = [](Shell &) {};

        QTest::newRow("account currency") << "home"
                                          << "currency" << nothing;
        QTest::newRow("vote detail") << "home"
                                     << "voteDetail" << nothing;
        QTest::newRow("analysis symbol") << "home"
                                         << "analysisSymbol" << nothing;
        QTest::newRow("indicator key") << "chart"
                                       << "indicatorKey" << nothing;
        QTest::newRow("indicator value") << "chart"
                                         << "indicatorValue" << nothing;
        QTest::newRow("position symbol") << "positions"
                                         << "positionSymbol" << nothing;
        QTest::newRow("pending order symbol") << "positions"
                                              << "orderSymbol" << nothing;
        QTest::newRow("pending order type") << "positions"
                                            << "orderType" << nothing;
        QTest::newRow("history symbol") << "history"
                                        << "historySymbol" << nothing;
        QTest::newRow("account e-mail") << "settings"
                                        << "email" << nothing;
        QTest::newRow("error detail")
            << "home"
            << "errorDetail" << Step([this](Shell &shell) {
                   m_backend->server.route(
                       "GET", QStringLiteral("/positions"),
                       FakeReply::json(503, "{\"detail\":" + jsonText(hostile(m_listener, "errorDetail")) + "}"));
                   brevenor::test::refresh(shell);
               });
        QTest::newRow("order notice") << "home"
                                      << "orderMessage" << Step([](Shell &shell) {
                                             QTRY_VERIFY(shell.shown(QStringLiteral("buyButton")));
                                             shell.click(shell.shown(QStringLiteral("buyButton")));
                                             QTRY_VERIFY(shell.isOpen(QStringLiteral("tradeConfirmDialog")));
                                             shell.click(qobject_cast<QQuickItem *>(
                                                 shell.object(QStringLiteral("dialogConfirm"))));
                                         });
    }

    void hostileTextShowsAsItReads()
    {
        QFETCH(QString, destination);
        QFETCH(QString, field);
        QFETCH(Step, step);
        Shell shell;
        QVERIFY(brevenor::test::enterDestination(shell, destination));
        step(shell);
        if (QTest::currentTestFailed())
            return;

        // The text item that shows the field: its text is the field's, literally.
        const QString expected = shownForm(m_listener, field);
        QQuickItem *const root = shell.window()->contentItem();
        const auto showsField = [&expected](const QQuickItem *item) {
            return isTextItem(item) && item->property("text").toString().contains(expected);
        };
        QTRY_VERIFY_WITH_TIMEOUT(brevenor::test::firstShown(root, showsField), 10000);
        QQuickItem *const shown = brevenor::test::firstShown(root, showsField);
        QCOMPARE(shown->property("textFormat").toInt(), int(Qt::PlainText));
        QVERIFY(shown->property("lineCount").toInt() >= 1);
        compareWithPlainTwin(shell, shown);

        // No text item anywhere on the screen, popups and notices included, draws markup or
        // holds an invisible format character.
        const QList<QQuickItem *> texts = brevenor::test::shownItems(root, isTextItem);
        QVERIFY(texts.size() > 5);
        for (const QQuickItem *text : texts) {
            const QString content = text->property("text").toString();
            // An empty text draws nothing either way (a text field's own placeholder).
            if (content.isEmpty())
                continue;
            QVERIFY2(text->property("textFormat").toInt() == int(Qt::PlainText), qPrintable(content));
            QVERIFY2(!hasFormatCharacter(content), qPrintable(content));
        }

        dwell();
        QCOMPARE(m_listener.connections(), 0);
    }

    // The engine the program makes fetches nothing from another host, even for a view that asks
    // for rich text or an image, and makes no request from a script.
    void engineFetchesNothingFromOutside()
    {
        Shell shell;
        QVERIFY(shell.engine().networkAccessManagerFactory());
        const QString foreign = m_listener.url();
        QQmlComponent component(&shell.engine());
        component.setData(QStringLiteral(R"(
            import QtQuick
            Item {
                property int requestStatus: -1
                property alias imageStatus: image.status
                Image { id: image; source: "%1/image.png" }
                Text { textFormat: Text.RichText; text: '<img src="%1/rich.png">' }
                Component.onCompleted: {
                    const request = new XMLHttpRequest();
                    request.onreadystatechange = () => {
                        if (request.readyState === XMLHttpRequest.DONE)
                            requestStatus = request.status;
                    };
                    request.open("GET", "%1/script?token=secret");
                    request.send();
                }
            })")
                              .arg(foreign)
                              .toUtf8(),
                          QUrl(QStringLiteral("qrc:/offline_probe.qml")));
        QTest::ignoreMessage(QtWarningMsg,
                             "Refused to fetch for a view from 127.0.0.2: views load nothing from outside the program");
        const std::unique_ptr<QObject> probe(component.create());
        QVERIFY2(probe, qPrintable(component.errorString()));
        QTRY_COMPARE(probe->property("requestStatus").toInt(), 0);
        QTRY_COMPARE(probe->property("imageStatus").toInt(), 3 /* Image.Error */);
        dwell();
        QCOMPARE(m_listener.connections(), 0);
    }

private:
    // The same text in a plain text item with the same font takes the same room: whatever the
    // view shows was laid out as plain text, not as markup.
    void compareWithPlainTwin(Shell &shell, const QQuickItem *shown)
    {
        QQmlComponent component(&shell.engine());
        component.setData("import QtQuick\nText { textFormat: Text.PlainText }", QUrl());
        const std::unique_ptr<QObject> twin(component.create());
        QVERIFY2(twin, qPrintable(component.errorString()));
        twin->setProperty("font", shown->property("font"));
        twin->setProperty("text", shown->property("text"));
        const qreal shownWidth =
            shown->implicitWidth() - shown->property("leftPadding").toReal() - shown->property("rightPadding").toReal();
        QVERIFY2(qAbs(shownWidth - qobject_cast<QQuickItem *>(twin.get())->implicitWidth()) < 1.0,
                 qPrintable(QStringLiteral("%1 against %2")
                                .arg(shownWidth)
                                .arg(qobject_cast<QQuickItem *>(twin.get())->implicitWidth())));
    }

    // The account server signs anyone in, and names the user with a hostile address.
    void serveHostileAccounts()
    {
        const QByteArray me = "{\"id\":7,\"email\":" + jsonText(hostile(m_listener, "email")) + "}";
        m_accounts.setHandler([me](const brevenor::test::RecordedRequest &request) {
            if (request.method == "POST" && request.path == QLatin1String("/api/v1/auth/login"))
                return FakeReply::json(200, R"({"access_token":"token-1","token_type":"bearer"})");
            if (request.method == "GET" && request.path == QLatin1String("/api/v1/auth/me"))
                return FakeReply::json(200, me);
            if (request.method == "POST" && request.path == QLatin1String("/api/v1/usage/ping"))
                return FakeReply::json(200, "{}");
            return FakeReply::json(404, R"({"detail":"Not Found"})");
        });
    }

    // Every text field of every polled resource, and the answer to an order, carries markup.
    void serveHostileBackend()
    {
        const auto text = [this](const char *name) { return jsonText(hostile(m_listener, QLatin1String(name))); };
        FakeHttpServer &server = m_backend->server;
        QByteArray account = brevenor::test::body::account;
        account.replace("\"USD\"", text("currency"));
        server.route("GET", QStringLiteral("/account"), FakeReply::json(200, account));
        server.route("GET", QStringLiteral("/analysis/XAUUSD"),
                     FakeReply::json(200,
                                     "{\"symbol\":" + text("analysisSymbol")
                                         + ",\"action\":\"BUY\",\"confidence\":0.8,\"price\":2345.6,"
                                           "\"votes\":[{\"name\":"
                                         + text("voteName") + ",\"action\":\"BUY\",\"detail\":" + text("voteDetail")
                                         + ",\"weight\":1.0}],\"indicators\":{" + text("indicatorKey")
                                         + ":1.5,\"rsi\":" + text("indicatorValue") + "}}"));
        server.route("GET", QStringLiteral("/positions"),
                     FakeReply::json(200,
                                     "[{\"ticket\":41,\"symbol\":" + text("positionSymbol")
                                         + ",\"type\":\"BUY\",\"volume\":0.01,\"price_open\":2340.0,"
                                           "\"price_current\":2345.6,\"sl\":2310.0,\"tp\":2400.0,\"profit\":5.6,"
                                           "\"open_time\":1700000000,\"magic\":7}]"));
        server.route("GET", QStringLiteral("/pending-orders"),
                     FakeReply::json(200,
                                     "[{\"ticket\":42,\"symbol\":" + text("orderSymbol")
                                         + ",\"type\":" + text("orderType")
                                         + ",\"volume\":0.01,\"price_open\":2350.5,\"sl\":2320.0,"
                                           "\"tp\":2410.0,\"time_setup\":1700000000,\"magic\":7}]"));
        server.route("GET", QStringLiteral("/history"),
                     FakeReply::json(200,
                                     "[{\"ticket\":900,\"symbol\":" + text("historySymbol")
                                         + ",\"type\":\"SELL\",\"volume\":0.01,\"price\":2345.6,"
                                           "\"profit\":-1.0,\"time\":1700000000}]"));
        server.route("POST", QStringLiteral("/trade"),
                     FakeReply::json(200, "{\"success\":false,\"message\":" + text("orderMessage") + "}"));
    }

    ForeignListener m_listener;
    FakeHttpServer m_accounts;
    std::unique_ptr<FakeBackend> m_backend;
};

BREVENOR_TEST_MAIN(BackendTextTest)
#include "test_backend_text.moc"
