// SPDX-License-Identifier: MIT
#include "state/destinations.h"
#include "state/keyboard_shortcuts.h"
#include "support/test_main.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSet>

using brevenor::Destination;
using brevenor::Destinations;

Q_DECLARE_METATYPE(Destination)

// The destination table, from which the navigation bar, the stack of screens, the keys and the
// shortcut sheet are all made.
class DestinationsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The bar's order is the keys' order: Ctrl+1 is the leftmost page tab.
    void orderFollowsTheKeys()
    {
        QStringList names;
        QStringList sequences;
        for (const Destination &destination : Destinations::table()) {
            names << destination.name;
            sequences << destination.shortcut.sequence();
        }
        QCOMPARE(names, (QStringList{"home", "chart", "positions", "history", "settings"}));
        QCOMPARE(sequences, (QStringList{"Ctrl+1", "Ctrl+2", "Ctrl+3", "Ctrl+4", "Ctrl+5"}));
    }

    // Every row is complete, one name addresses one destination, and each key of the sheet does
    // one thing: a destination given another's key, or the key of a trade, would take it over.
    void namesAndKeysAreUnique()
    {
        const QList<Destination> table = Destinations::table();
        QSet<QString> names;
        for (const Destination &destination : table) {
            QVERIFY2(!destination.label.isEmpty() && !destination.iconName.isEmpty()
                         && !destination.shortcut.sequence().isEmpty() && !destination.screenFile.isEmpty(),
                     qPrintable(destination.name));
            QVERIFY2(!names.contains(destination.name), qPrintable(destination.name));
            names.insert(destination.name);
        }

        const brevenor::KeyboardShortcuts shortcuts;
        const QList<brevenor::KeyedRow> &sheet = shortcuts.sheet()->rows();
        QSet<QString> keys;
        for (const brevenor::KeyedRow &row : sheet) {
            const QString sequence = row.key.toString();
            QVERIFY2(!keys.contains(sequence), qPrintable(sequence));
            keys.insert(sequence);
        }
        // The sheet lists the destinations first, each with where its key goes.
        QVERIFY(sheet.size() > table.size());
        for (qsizetype i = 0; i < table.size(); ++i) {
            QCOMPARE(sheet.at(i).key.toString(), table.at(i).shortcut.sequence());
            QCOMPARE(sheet.at(i).values.value(1).toString(), QStringLiteral("Go to ") + table.at(i).label);
        }
    }

    // Each destination's screen file is in the module and compiles. Nothing is created, so no
    // holder starts and nothing goes to the network.
    void everyScreenLoads_data()
    {
        QTest::addColumn<Destination>("destination");
        for (const Destination &destination : Destinations::table())
            QTest::newRow(qPrintable(destination.name)) << destination;
    }

    void everyScreenLoads()
    {
        QFETCH(Destination, destination);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        const QQmlComponent screen(&engine, destination.screen());
        QVERIFY2(screen.isReady(), qPrintable(screen.errorString()));
    }

    // QML reads the table through the model's roles, and finds a destination by its name.
    void modelServesTheTable()
    {
        const Destinations model;
        const QList<Destination> table = Destinations::table();
        QCOMPARE(model.rowCount(), table.size());
        QCOMPARE(model.count(), table.size());
        const QHash<int, QByteArray> roles = model.roleNames();
        for (int row = 0; row < model.rowCount(); ++row) {
            const Destination &destination = table.at(row);
            const auto value = [&](const QByteArray &role) { return model.data(model.index(row), roles.key(role)); };
            QCOMPARE(value("name").toString(), destination.name);
            QCOMPARE(value("label").toString(), destination.label);
            QCOMPARE(value("iconName").toString(), destination.iconName);
            QCOMPARE(value("sequence").toString(), destination.shortcut.sequence());
            QCOMPARE(value("keys").toString(), destination.shortcut.nativeText());
            QCOMPARE(value("screen").toUrl(), destination.screen());
            QCOMPARE(model.indexOf(destination.name), row);
        }
        QCOMPARE(model.indexOf(QStringLiteral("nowhere")), -1);
        QCOMPARE(model.indexOf(QString()), -1);
    }
};

BREVENOR_TEST_MAIN(DestinationsTest)
#include "test_destinations.moc"
