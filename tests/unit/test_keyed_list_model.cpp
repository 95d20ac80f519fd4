// SPDX-License-Identifier: MIT
#include "models/keyed_list_model.h"
#include "support/test_main.h"

#include <QAbstractItemModelTester>
#include <QMetaProperty>
#include <QPersistentModelIndex>
#include <QSignalSpy>

#include <algorithm>

using brevenor::KeyedListModel;

// The rows of the lists under test: a key of any number type or a name, and two shown values.
struct Row
{
    // Q_GADGET supplies the staticMetaObject the model is built from, without making the record a
    // QObject. The order of the properties is the order of the roles: label first, then profit.
    Q_GADGET
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(double profit MEMBER profit CONSTANT)

public:
    // A QVariant so that one list can mix int, qlonglong, double and text keys. It is not declared
    // as a property, so it gets no role.
    QVariant key;
    QString label;
    double profit = 0;

    QVariant rowKey() const { return key; }
};

// One property of each plain type, and one worked out from a field.
struct EveryPlainType
{
    Q_GADGET
    Q_PROPERTY(bool flag MEMBER flag CONSTANT)
    Q_PROPERTY(int count MEMBER count CONSTANT)
    Q_PROPERTY(qint64 ticket MEMBER ticket CONSTANT)
    Q_PROPERTY(double price MEMBER price CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString shout READ shout CONSTANT)

public:
    bool flag = false;
    int count = 0;
    qint64 ticket = 0;
    double price = 0;
    QString name;

    // Has no field of its own: when name changes, the model has to notice that this role changed
    // too.
    QString shout() const { return name.toUpper(); }
    // The ticket is a role and the key at once, so a record with another ticket is another row and
    // not a changed one.
    QVariant rowKey() const { return ticket; }
};

enum class Side { buy, sell };

// Properties a view cannot take as plain values, and a role declared twice (which moc lets through
// with no more than a warning while building this test).
struct Faulty
{
    // Has no rowKey and is not put in a model; only its meta-object is used. Each property but the
    // first label is there to bring out one fault.
    Q_GADGET
    Q_PROPERTY(Side side MEMBER side CONSTANT)
    Q_PROPERTY(QVariant anything MEMBER anything CONSTANT)
    Q_PROPERTY(QStringList words MEMBER words CONSTANT)
    Q_PROPERTY(long login MEMBER login CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(QString label READ upperLabel CONSTANT)

public:
    Side side = Side::buy;
    QVariant anything;
    QStringList words;
    // long is 32 bits wide on some platforms and 64 on others, while int and qint64 above have one
    // width on the platforms Qt runs on.
    long login = 0;
    QString label;

    QString upperLabel() const { return label.toUpper(); }
};

namespace {

// Must follow the order of Row's properties, because the position in this list is what roleOf
// turns into a role number.
const QList<QByteArray> roles{"label", "profit"};

// Roles are numbered from just after Qt::UserRole, which is 256: label at position 0 is 257 and
// profit at position 1 is 258.
int roleOf(qsizetype position)
{
    return Qt::UserRole + 1 + int(position);
}

Row row(const QVariant &key, const QString &label = {}, double profit = 0)
{
    return Row{key, label, profit};
}

// "1=a/2.5 RSI=buy 3": key (a number when it reads as one, else a name), then label and profit.
QList<Row> rows(const QString &text)
{
    // Skipping empty parts is what makes rows("") an empty list and not one row with an empty key.
    // A bare "1" gives key 1, no label and a profit of 0.
    QList<Row> result;
    for (const QString &token : text.split(u' ', Qt::SkipEmptyParts)) {
        const QString keyText = token.section(u'=', 0, 0);
        const QString rest = token.section(u'=', 1);
        bool isNumber = false;
        const int number = keyText.toInt(&isNumber);
        result.append(row(isNumber ? QVariant(number) : QVariant(keyText), rest.section(u'/', 0, 0),
                          rest.section(u'/', 1).toDouble()));
    }
    return result;
}

// QVariant compares numbers by value across types, so an int 8 is counted for a key of 8.0, the
// same way the model is expected to match them.
qsizetype occurrences(const QList<Row> &list, const QVariant &key)
{
    return std::count_if(list.begin(), list.end(), [&](const Row &r) { return r.key == key; });
}

// Adds up rows and not signals, so the model is free to announce neighbours together or one by
// one: a signal for rows 0 to 2 counts as 3. The two arguments are the positions of the first and
// last row in the signal.
int spannedRows(const QSignalSpy &spy, int firstArgument, int lastArgument)
{
    int total = 0;
    for (const QList<QVariant> &signal : spy)
        total += signal.at(lastArgument).toInt() - signal.at(firstArgument).toInt() + 1;
    return total;
}

// A model with the item-model checker attached for its whole life, so every begin/end pair and
// every announced index is checked as it happens.
struct CheckedModel
{
    // The model has to be declared before the tester, which is given a pointer to it: members are
    // built in this order and destroyed in reverse, so the tester goes first.
    KeyedListModel model{Row::staticMetaObject};
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

// Compares size, keys, order and shown values. A failed check returns from this helper only; Qt
// Test still marks the test as failed, but the caller runs on.
void verifyShows(const KeyedListModel &model, const QList<Row> &expected)
{
    QCOMPARE(model.rowCount(), int(expected.size()));
    QCOMPARE(model.count(), int(expected.size()));
    QCOMPARE(model.rows().size(), expected.size());
    for (int r = 0; r < expected.size(); ++r) {
        QCOMPARE(model.rows().at(r).key, expected[r].key);
        QCOMPARE(model.data(model.index(r), roleOf(0)), QVariant(expected[r].label));
        QCOMPARE(model.data(model.index(r), roleOf(1)), QVariant(expected[r].profit));
    }
}

} // namespace

class KeyedListModelTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void exposesEachValueUnderItsRoleName()
    {
        CheckedModel checked;
        KeyedListModel &model = checked.model;
        model.setRecords(rows("7=gold/1.5"));

        const QHash<int, QByteArray> names = model.roleNames();
        QCOMPARE(names.size(), roles.size());
        for (qsizetype c = 0; c < roles.size(); ++c)
            QCOMPARE(names.value(roleOf(c)), roles[c]);
        QCOMPARE(model.data(model.index(0), names.key("label")), QVariant(QStringLiteral("gold")));
        QCOMPARE(model.data(model.index(0), names.key("profit")), QVariant(1.5));
        QVERIFY(!model.data(model.index(0), Qt::DisplayRole).isValid());
        // The role one past the last must give an invalid value and not read beyond the record's
        // properties.
        QVERIFY(!model.data(model.index(0), roleOf(roles.size())).isValid());
        // Read by name through the meta-object, the way QML does, which fails if count is only a
        // C++ method.
        QCOMPARE(model.property("count"), QVariant(1));
    }

    // Every property is the role of its name, in declaration order, with the value and the type it
    // has on the record, worked-out properties included.
    void rolesAreTheRecordsProperties()
    {
        KeyedListModel model{EveryPlainType::staticMetaObject};
        // The ticket is 2^53 + 1, so a detour through a double on its way to the view would change
        // it by one and be caught.
        model.setRecords(QList{EveryPlainType{true, 3, 9007199254740993, 2.5, QStringLiteral("gold")}});

        const QList<std::pair<QByteArray, QVariant>> expected{
            {"flag", true},
            {"count", 3},
            {"ticket", QVariant::fromValue(qint64(9007199254740993))},
            {"price", 2.5},
            {"name", QStringLiteral("gold")},
            {"shout", QStringLiteral("GOLD")},
        };
        const QHash<int, QByteArray> names = model.roleNames();
        QCOMPARE(names.size(), expected.size());
        for (qsizetype c = 0; c < expected.size(); ++c) {
            QCOMPARE(names.value(roleOf(c)), expected[c].first);
            const QVariant value = model.data(model.index(0), roleOf(c));
            // Checked apart from the value because QVariant equality converts between numbers: an
            // int 3 equals a double 3.0, yet a view would get another type.
            QCOMPARE(value.metaType(), expected[c].second.metaType());
            QCOMPARE(value, expected[c].second);
        }
        QCOMPARE(model.rows().at(0).key, QVariant::fromValue(qint64(9007199254740993)));
    }

    // A changed field announces its own role and those worked out from it, and no other.
    void aChangedFieldAnnouncesItsRoles()
    {
        KeyedListModel model{EveryPlainType::staticMetaObject};
        EveryPlainType record{false, 1, 7, 1.0, QStringLiteral("gold")};
        model.setRecords(QList{record});
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        // Only the name differs and the ticket stays 7, so the row has to be updated in place.
        // Name is at position 4 and shout at 5, the two roles expected below.
        record.name = QStringLiteral("silver");
        QVERIFY(model.setRecords(QList{record}));

        QCOMPARE(changed.count(), 1);
        QList<int> announced = changed.at(0).at(2).value<QList<int>>();
        // The order of roles within a signal is left open, so they are sorted before comparing.
        std::sort(announced.begin(), announced.end());
        QCOMPARE(announced, (QList<int>{roleOf(4), roleOf(5)}));
        QCOMPARE(model.data(model.index(0), roleOf(5)), QVariant(QStringLiteral("SILVER")));
    }

    void faultsOfNamesEveryPropertyAViewCannotTake()
    {
        QCOMPARE(KeyedListModel::faultsOf(Row::staticMetaObject), QStringList());
        QCOMPARE(KeyedListModel::faultsOf(EveryPlainType::staticMetaObject), QStringList());
        // All the faults are listed and not just the first, in the order the properties were
        // declared.
        QCOMPARE(KeyedListModel::faultsOf(Faulty::staticMetaObject),
                 (QStringList{"side is a Side", "anything is a QVariant", "words is a QStringList", "login is a long",
                              "label is declared twice"}));
    }

    // Inserted, removed and moved count rows. The fewest moves are the rows common to both lists
    // less the longest run that is already in the right order.
    void setRecordsMakesTheFewestChanges_data()
    {
        QTest::addColumn<QList<Row>>("before");
        QTest::addColumn<QList<Row>>("after");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("moved");
        // "row:role,role" for each row announced as changed, in the order announced.
        QTest::addColumn<QStringList>("changes");

        QTest::newRow("unchanged") << rows("1=a 2=b 3=c") << rows("1=a 2=b 3=c") << 0 << 0 << 0 << QStringList{};
        QTest::newRow("one value changed")
            << rows("1=a/1 2=b/2 3=c/3") << rows("1=a/1 2=B/2 3=c/3") << 0 << 0 << 0 << QStringList{"1:label"};
        QTest::newRow("two values of one row changed")
            << rows("1=a/1 2=b/2") << rows("1=a/1 2=c/3") << 0 << 0 << 0 << QStringList{"1:label,profit"};
        QTest::newRow("added at start") << rows("1=a 2=b") << rows("0=z 1=a 2=b") << 1 << 0 << 0 << QStringList{};
        QTest::newRow("added in middle") << rows("1=a 3=c") << rows("1=a 2=b 3=c") << 1 << 0 << 0 << QStringList{};
        QTest::newRow("added at end") << rows("1=a 2=b") << rows("1=a 2=b 3=c") << 1 << 0 << 0 << QStringList{};
        QTest::newRow("removed") << rows("1=a 2=b 3=c") << rows("1=a 3=c") << 0 << 1 << 0 << QStringList{};
        QTest::newRow("all replaced") << rows("1=a 2=b 3=c") << rows("4=d 5=e 6=f") << 3 << 3 << 0 << QStringList{};
        // 2, 3 and 4 are already in order, so moving 1 to the end is enough; shifting the other
        // three would give the same list with three moves.
        QTest::newRow("first to last") << rows("1 2 3 4") << rows("2 3 4 1") << 0 << 0 << 1 << QStringList{};
        QTest::newRow("last to first") << rows("1 2 3 4") << rows("4 1 2 3") << 0 << 0 << 1 << QStringList{};
        QTest::newRow("neighbours swapped") << rows("1 2 3 4") << rows("1 3 2 4") << 0 << 0 << 1 << QStringList{};
        // No two rows are in the right order, so one can stay and the other three have to move.
        QTest::newRow("reversed") << rows("1 2 3 4") << rows("4 3 2 1") << 0 << 0 << 3 << QStringList{};
        // 2 goes and 5 comes. Of 1, 3 and 4, the last and one other keep their order, so one move
        // is enough. The changed label of 1 is announced at row 2, its place in the new list.
        QTest::newRow("moved, changed, removed and added at once")
            << rows("1=a 2=b 3=c 4=d") << rows("3=c 5=e 1=A 4=d") << 1 << 1 << 1 << QStringList{"2:label"};
        QTest::newRow("names reordered and changed")
            << rows("RSI=buy MACD=sell") << rows("MACD=hold RSI=buy") << 0 << 0 << 1 << QStringList{"0:label"};
        QTest::newRow("duplicate key moved")
            << rows("1=a 1=b 2=c") << rows("1=a 2=c 1=b") << 0 << 0 << 1 << QStringList{};
        // Rows with the same key are paired in order of appearance and not by their values: the
        // first stays first and takes the label b, so there are two changes and no move.
        QTest::newRow("duplicate key rows take each other's values")
            << rows("1=a 1=b") << rows("1=b 1=a") << 0 << 0 << 0 << QStringList{"0:label", "1:label"};
        QTest::newRow("key appears twice") << rows("1=a 2=b") << rows("1=a 2=b 1=c") << 1 << 0 << 0 << QStringList{};
        // The first of the three is the one kept. It already has the label a, so nothing is
        // announced as changed.
        QTest::newRow("repeated key collapses") << rows("1=a 1=b 1=c") << rows("1=a") << 0 << 2 << 0 << QStringList{};
        QTest::newRow("empty to many") << rows("") << rows("1=a 2=b 3=c") << 3 << 0 << 0 << QStringList{};
        QTest::newRow("many to empty") << rows("1=a 2=b 3=c") << rows("") << 0 << 3 << 0 << QStringList{};
        QTest::newRow("empty to empty") << rows("") << rows("") << 0 << 0 << 0 << QStringList{};
        // The int 7 equals the qlonglong 7 and 8.0 equals 8, so both rows are the same rows as
        // before and nothing at all is announced.
        QTest::newRow("tickets change number type")
            << QList<Row>{row(7, "a"), row(8.0, "b")} << QList<Row>{row(qlonglong(7), "a"), row(8, "b")} << 0 << 0 << 0
            << QStringList{};
        // Compared with the double, both integers equal it; compared with each other, they differ.
        QTest::newRow("two new keys equal to one old key")
            << QList<Row>{row(9007199254740992.0, "a")}
            << QList<Row>{row(qlonglong(9007199254740993), "a"), row(qlonglong(9007199254740992), "a")} << 1 << 0 << 0
            << QStringList{};
    }
    void setRecordsMakesTheFewestChanges()
    {
        QFETCH(QList<Row>, before);
        QFETCH(QList<Row>, after);
        QFETCH(int, inserted);
        QFETCH(int, removed);
        QFETCH(int, moved);
        QFETCH(QStringList, changes);

        CheckedModel checked;
        KeyedListModel &model = checked.model;
        model.setRecords(before);
        // These stand in for a view's delegates. They are taken before the change, and Qt moves
        // them along with their rows or makes them invalid when a row is removed.
        QList<QPersistentModelIndex> delegates;
        for (int r = 0; r < model.rowCount(); ++r)
            delegates.append(QPersistentModelIndex(model.index(r)));

        // The spies start after the first setRecords, so filling the list does not count among the
        // signals of the change under test.
        QSignalSpy insertedSpy(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removedSpy(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy movedSpy(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy changedSpy(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy resetSpy(&model, &QAbstractItemModel::modelReset);
        QSignalSpy countSpy(&model, &KeyedListModel::countChanged);

        const bool reported = model.setRecords(after);

        verifyShows(model, after);
        QCOMPARE(spannedRows(insertedSpy, 1, 2), inserted);
        QCOMPARE(spannedRows(removedSpy, 1, 2), removed);
        QCOMPARE(spannedRows(movedSpy, 1, 2), moved);
        QStringList announced;
        for (const QList<QVariant> &signal : changedSpy) {
            const QModelIndex first = signal.at(0).toModelIndex();
            // Each signal has to cover one row. A wider range would announce the same roles for
            // rows in which they did not change.
            QCOMPARE(signal.at(1).toModelIndex(), first);
            QList<int> changedRoles = signal.at(2).value<QList<int>>();
            std::sort(changedRoles.begin(), changedRoles.end());
            QStringList names;
            for (const int role : changedRoles)
                names.append(QString::fromUtf8(model.roleNames().value(role)));
            announced.append(QStringLiteral("%1:%2").arg(first.row()).arg(names.join(u',')));
        }
        QCOMPARE(announced, changes);
        // A reset would give the right rows as well, but a view would then throw away all its
        // delegates.
        QCOMPARE(resetSpy.count(), 0);
        // At most one signal for the whole change, and only for a different size: replacing three
        // rows by three others is silent, although rows were inserted and removed.
        QCOMPARE(countSpy.count(), before.size() == after.size() ? 0 : 1);
        // The return value has to be true exactly when there was something to announce, so setting
        // an equal list gives false.
        QCOMPARE(reported, inserted + removed + moved + changes.size() > 0);

        // A row that keeps its key keeps its index object, which is what keeps a view's delegate.
        for (int r = 0; r < delegates.size(); ++r) {
            if (delegates[r].isValid())
                QCOMPARE(model.rows().at(delegates[r].row()).key, before[r].key);
        }
        for (const Row &old : before) {
            const qsizetype survivors = std::count_if(delegates.begin(), delegates.end(), [&](const auto &d) {
                return d.isValid() && model.rows().at(d.row()).key == old.key;
            });
            // As many rows survive as both lists have in common for that key. Three rows of key 1
            // shrinking to one leave a single valid index, so a model that replaced them all would
            // fail here.
            QCOMPARE(survivors, std::min(occurrences(before, old.key), occurrences(after, old.key)));
        }
    }

    void prependKeepsTheNewestRows_data()
    {
        QTest::addColumn<int>("maxRows");
        QTest::addColumn<int>("prepends");
        QTest::addColumn<QList<Row>>("expected");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("countChanges");

        QTest::newRow("below the limit") << 5 << 3 << rows("3=line 2=line 1=line") << 0 << 3;
        // The first three prepends grow the list and change the count. The fourth and fifth each
        // add one on top and drop one below, so two rows are removed while the count stays at 3.
        QTest::newRow("oldest go from the bottom") << 3 << 5 << rows("5=line 4=line 3=line") << 2 << 3;
        QTest::newRow("one row kept") << 1 << 3 << rows("3=line") << 2 << 1;
        // With a limit of 0 the row is not inserted and then removed: no signal of any kind is
        // expected.
        QTest::newRow("no rows kept") << 0 << 3 << rows("") << 0 << 0;
    }
    void prependKeepsTheNewestRows()
    {
        QFETCH(int, maxRows);
        QFETCH(int, prepends);
        QFETCH(QList<Row>, expected);
        QFETCH(int, removed);
        QFETCH(int, countChanges);

        CheckedModel checked;
        KeyedListModel &model = checked.model;
        QSignalSpy insertedSpy(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removedSpy(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy countSpy(&model, &KeyedListModel::countChanged);

        // Keys are the line numbers, so the highest one is the newest and has to end up in row 0.
        for (int line = 1; line <= prepends; ++line)
            model.prepend(row(line, QStringLiteral("line")), maxRows);

        verifyShows(model, expected);
        QCOMPARE(spannedRows(removedSpy, 1, 2), removed);
        QCOMPARE(countSpy.count(), countChanges);
        // One insertion for each prepend, at row 0 as the loop checks, even when the list is full:
        // a full list must not be updated by shifting values through the rows.
        QCOMPARE(insertedSpy.count(), maxRows > 0 ? prepends : 0);
        for (const QList<QVariant> &signal : insertedSpy)
            QCOMPARE(signal.at(1).toInt(), 0);
    }

    void clearRemovesEverythingOnce()
    {
        CheckedModel checked;
        KeyedListModel &model = checked.model;
        model.setRecords(rows("1=a 2=b 3=c"));
        QSignalSpy removedSpy(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy resetSpy(&model, &QAbstractItemModel::modelReset);
        QSignalSpy countSpy(&model, &KeyedListModel::countChanged);

        model.clear();
        verifyShows(model, {});
        // The sum leaves the model free to announce either one removal of all the rows or one
        // reset, but not both and not a removal for each row.
        QCOMPARE(removedSpy.count() + resetSpy.count(), 1);
        QCOMPARE(countSpy.count(), 1);

        // Clearing an empty list has to be silent, so both totals stay as they were after the
        // first call.
        model.clear();
        QCOMPARE(removedSpy.count() + resetSpy.count(), 1);
        QCOMPARE(countSpy.count(), 1);
    }
};

BREVENOR_TEST_MAIN(KeyedListModelTest)
#include "test_keyed_list_model.moc"
