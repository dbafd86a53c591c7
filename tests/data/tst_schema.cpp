/*
 * Installs the schema on the engine under test and checks it in two ways. The first reads the
 * engine's own catalog into one engine-neutral structure and compares it with the description in
 * schema::current() and with lists written out by hand. The second inserts and updates real rows
 * and looks at what the engine computed, filled in, joined or refused. initTestCase has to run
 * first: it takes the catalog snapshot from the installed registry database, closes that
 * connection, and then opens the database that most row tests share. Rows pile up in that shared
 * database, so those tests find their own rows by id, by shop or by a key of their own.
 */
#include "Installation.h"
#include "Schema.h"
#include "Sql.h"
#include "TData.h"
#include "TestDb.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <cstdlib>
#include <ctime>

// The installed schema: every described table, column, computed column, default, index and
// view exists on the engine, and the database keeps the relations the program relies on.
namespace {

// What the engine's own catalog says about a column.
struct CatalogColumn
{
    // True for SQLite's virtual and stored generated columns and for PostgreSQL columns reported
    // as ALWAYS generated.
    bool generated = false;
    // The engine numbers the row itself: AUTOINCREMENT on SQLite, an identity column on
    // PostgreSQL.
    bool identity = false;
    QString defaultText; // as the engine shows it; empty when there is none
};

// One shape for both engines, so the tests need not know which one they run on. Keys are stored in
// lower case, so each lookup has to lower the name it asks for.
struct Catalog
{
    QSet<QString> tables; // every name in lower case (the server folds unquoted names)
    QSet<QString> views;
    // Outer key the relation, inner key the column. Tables and views share this hash, so a hit
    // here does not tell which of the two a name is; the sets above do.
    QHash<QString, QHash<QString, CatalogColumn>> columns; // of tables and views
    QHash<QString, bool> indexes;                          // name → unique
};

Status readSqliteCatalog(const QSqlDatabase &db, Catalog &c)
{
    // The name filter drops SQLite's internal objects, such as sqlite_sequence, which exists as
    // soon as a table uses AUTOINCREMENT and is not part of the described schema.
    auto objects = sql::exec(db, QStringLiteral("SELECT name, type, sql FROM sqlite_master "
                                                "WHERE name NOT LIKE 'sqlite_%'"));
    if (!objects)
        return Status::failure(objects.error());
    QHash<QString, QString> created; // tables and views: their CREATE text
    while (objects->next()) {
        const QString name = objects->value(0).toString();
        const QString type = objects->value(1).toString();
        const QString text = objects->value(2).toString();
        // An index without SQL text was made by SQLite for a constraint and is not a declared
        // index. Uniqueness is read from the start of the CREATE text, which SQLite keeps as it
        // was written.
        if (type == QStringLiteral("table"))
            c.tables << name.toLower();
        else if (type == QStringLiteral("view"))
            c.views << name.toLower();
        else if (type == QStringLiteral("index") && !text.isEmpty())
            c.indexes.insert(name.toLower(),
                             text.startsWith(QStringLiteral("CREATE UNIQUE"), Qt::CaseInsensitive));
        // The text is kept for the second pass because table_xinfo has no field that reports
        // AUTOINCREMENT.
        if (type == QStringLiteral("table") || type == QStringLiteral("view"))
            created.insert(name, text);
    }
    for (auto it = created.cbegin(); it != created.cend(); ++it) {
        auto cols = sql::exec(db, QStringLiteral("PRAGMA table_xinfo(") +
                                      dialect::quoteIdentifier(Engine::Sqlite, it.key()) + u')');
        if (!cols)
            return Status::failure(cols.error());
        // The [] creates the entry, so a relation gets a place in the hash before its first column
        // is read.
        auto &out = c.columns[it.key().toLower()];
        // cid, name, type, notnull, dflt_value, pk, hidden (2 virtual, 3 stored generated)
        while (cols->next()) {
            CatalogColumn col;
            // A column without a default gives NULL here, which becomes the empty text. A text
            // default arrives as SQL source, with its quotes: 'NO', not NO.
            col.defaultText = cols->value(4).toString();
            // The word is searched for in the whole CREATE text, and the key position then picks
            // the column. That is enough because SQLite accepts AUTOINCREMENT only on the single
            // integer primary key.
            col.identity =
                cols->value(5).toInt() > 0 && it.value().contains(QStringLiteral("AUTOINCREMENT"));
            // The value 1 marks a hidden column of a virtual table, which is not a computed one,
            // so the test starts at 2.
            col.generated = cols->value(6).toInt() >= 2;
            out.insert(cols->value(1).toString().toLower(), col);
        }
    }
    return {};
}

// The three queries are limited to current_schema(), where unqualified CREATE statements put their
// objects; without that, the server's own system tables would be mixed in.
Status readPostgresCatalog(const QSqlDatabase &db, Catalog &c)
{
    auto tables =
        sql::exec(db, QStringLiteral("SELECT table_name, table_type FROM information_schema.tables "
                                     "WHERE table_schema = current_schema()"));
    if (!tables)
        return Status::failure(tables.error());
    // The conditional yields a reference to one of the two sets, and the name is added to that
    // set.
    while (tables->next())
        (tables->value(1).toString() == QStringLiteral("VIEW") ? c.views : c.tables)
            << tables->value(0).toString().toLower();
    // This view of the catalog lists the columns of views as well as of tables, so one query fills
    // both.
    auto cols = sql::exec(
        db, QStringLiteral("SELECT table_name, column_name, column_default, is_generated, "
                           "is_identity FROM information_schema.columns "
                           "WHERE table_schema = current_schema()"));
    if (!cols)
        return Status::failure(cols.error());
    while (cols->next()) {
        CatalogColumn col;
        // NULL, meaning no default, becomes the empty text. PostgreSQL reports the formula of a
        // generated column in another field, so such a column has an empty default here.
        col.defaultText = cols->value(2).toString();
        col.generated = cols->value(3).toString() == QStringLiteral("ALWAYS");
        col.identity = cols->value(4).toString() == QStringLiteral("YES");
        c.columns[cols->value(0).toString().toLower()].insert(cols->value(1).toString().toLower(),
                                                              col);
    }
    // Indexes that back primary keys are listed too. They do no harm, since the tests look indexes
    // up by described name and do not count them. The server rebuilds indexdef itself, so a unique
    // index starts with these exact words.
    auto indexes = sql::exec(db, QStringLiteral("SELECT indexname, indexdef FROM pg_indexes "
                                                "WHERE schemaname = current_schema()"));
    if (!indexes)
        return Status::failure(indexes.error());
    while (indexes->next())
        c.indexes.insert(indexes->value(0).toString().toLower(),
                         indexes->value(1).toString().startsWith(QStringLiteral("CREATE UNIQUE")));
    return {};
}

// Picks the reader by engine; whatever is not SQLite is read as PostgreSQL. When a query fails,
// only the error is passed on and the half-filled catalog is dropped.
Result<Catalog> readCatalog(const QSqlDatabase &db)
{
    Catalog c;
    const Status s =
        engineOf(db) == Engine::Sqlite ? readSqliteCatalog(db, c) : readPostgresCatalog(db, c);
    if (!s)
        return Result<Catalog>::failure(s.error());
    return c;
}

// A constant default as the engine shows it, without its cast, parentheses and quotes:
// "'NO'::text" and "'NO'" give NO, "(0)" gives 0.
QString constantDefault(QString text)
{
    // The cast has to go first: while "::text" is still at the end, the closing quote is not the
    // last character and would not be found. The pattern takes lower-case letters and spaces, so
    // "::character varying" is removed as well.
    text.remove(QRegularExpression(QStringLiteral("::[a-z ]+$")));
    // Repeats for nested pairs: "((0))" becomes "(0)" and then "0".
    while (text.startsWith(u'(') && text.endsWith(u')'))
        text = text.mid(1, text.size() - 2);
    // The length check keeps a lone quote from counting as both the opening and the closing one.
    // Doubled quotes inside are SQL's way to write one: 'it''s' gives it's.
    if (text.size() >= 2 && text.startsWith(u'\'') && text.endsWith(u'\''))
        text = text.mid(1, text.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    return text;
}

// Whether the engine's default is the described one (a text, a number, the local time).
bool defaultMatches(const QString &catalogText, const schema::Column &c)
{
    switch (c.defaultKind) {
    // An identity column made with a nextval() default would fail here, because the engine would
    // show a default that the description does not have.
    case schema::DefaultKind::None:
        return catalogText.isEmpty();
    // The emptiness check separates "no default" from a default of empty text. The engine shows
    // the latter as two quotes, while both would come out of constantDefault() as an empty string.
    case schema::DefaultKind::Text:
        return !catalogText.isEmpty() && constantDefault(catalogText) == c.defaultValue.toString();
    case schema::DefaultKind::Number: {
        bool ok = false;
        return constantDefault(catalogText).toDouble(&ok) == c.defaultValue.toDouble() && ok;
    }
    // Looks for one word, since the engines spell the expression differently: SQLite has the
    // 'localtime' modifier, PostgreSQL has LOCALTIMESTAMP. A plain CURRENT_TIMESTAMP does not
    // contain it and fails.
    case schema::DefaultKind::NowLocal:
        return catalogText.contains(QStringLiteral("local"), Qt::CaseInsensitive);
    }
    // A kind not listed above counts as a mismatch.
    return false;
}

const QString kNow = QStringLiteral("<now>"); // expected value: the local time of the insert

// Empty parts are dropped, so an empty text gives an empty list. Spaces are not trimmed and would
// become part of a name.
QStringList list(const QString &commaSeparated)
{
    return commaSeparated.split(u',', Qt::SkipEmptyParts);
}

// Inserts one row and returns its id. Names are pasted into the statement and values are bound.
// keys() and values() of a QVariantMap both follow key order, so names and placeholders line up:
// {jhdj: 3, bssl: 2} becomes (bssl,jhdj) VALUES (?,?) with 2 and 3. The map must not be empty.
Result<qint64> insertRow(const QSqlDatabase &db, const QString &table, const QVariantMap &values)
{
    const QStringList cols = values.keys();
    auto r = sql::exec(db,
                       QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
                           cols.join(u',') + QStringLiteral(") VALUES (") +
                           QStringList(cols.size(), QStringLiteral("?")).join(u',') + u')',
                       values.values());
    if (!r)
        return Result<qint64>::failure(r.error());
    // The highest id is the new row's as long as ids grow and nobody else inserts in between. The
    // table therefore needs a numbering column called id.
    auto id = sql::scalar(db, QStringLiteral("SELECT max(id) FROM ") + table);
    if (!id)
        return Result<qint64>::failure(id.error());
    return id->toLongLong();
}

// Changes the given columns of one row and leaves the others as they were. An id that matches no
// row is not an SQL error; it shows up in the rowMismatch() that follows.
Status updateRow(const QSqlDatabase &db, const QString &table, qint64 id, const QVariantMap &values)
{
    QStringList sets;
    for (const QString &c : values.keys())
        sets << c + QStringLiteral(" = ?");
    // The id is appended last because its placeholder comes after those of the SET list.
    return Status::from(sql::exec(db,
                                  QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") +
                                      sets.join(u',') + QStringLiteral(" WHERE id = ?"),
                                  values.values() << id));
}

// A driver may hand a time back as a QDateTime or as text. Rebuilding it from date and time alone
// drops any zone attached to it, so the clock reading is taken as local: 08:00 marked as UTC
// becomes 08:00 local, not 16:00.
QDateTime wallClock(const QVariant &v)
{
    const QDateTime dt =
        v.typeId() == QMetaType::QDateTime
            ? v.toDateTime()
            : QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return QDateTime(dt.date(), dt.time());
}

// Empty when the value read matches the expected one; otherwise what differs.
QString mismatch(const QString &column, const QVariant &actual, const QVariant &expected)
{
    bool same = false;
    // The marker is itself a text, so it has to be recognised before the comparisons by type. Two
    // minutes either way leave room for a slow run, while a UTC time would be 28800 seconds off in
    // the zone set by initTestCase.
    if (expected == kNow) {
        same = qAbs(wallClock(actual).secsTo(QDateTime::currentDateTime())) <= 120;
    } else if (expected.typeId() == QMetaType::Double || expected.typeId() == QMetaType::Int) {
        // The type of the expected value chooses the comparison, so a number the driver returns as
        // text or as another numeric type still matches. The small tolerance absorbs
        // floating-point rounding.
        bool ok = false;
        const double a = actual.toDouble(&ok);
        // The null check matters because a NULL of a numeric type converts to 0 without complaint
        // and would pass where 0 is expected.
        same = ok && !actual.isNull() && qAbs(a - expected.toDouble()) < 1e-9;
    } else {
        // Here the text must match exactly. NULL is refused first, since it reads as an empty
        // string and would equal an expected empty text.
        same = !actual.isNull() && actual.toString() == expected.toString();
    }
    return same ? QString()
                : QStringLiteral("%1: read %2, expected %3")
                      .arg(column, actual.toString(), expected.toString());
}

// Empty when every expected column of the row reads as expected.
QString rowMismatch(const QSqlDatabase &db, const QString &table, qint64 id,
                    const QVariantMap &expected)
{
    // The same list builds the SELECT and is used to read the result, so position i in the row
    // belongs to cols[i].
    const QStringList cols = expected.keys();
    auto q = sql::exec(db,
                       QStringLiteral("SELECT ") + cols.join(u',') + QStringLiteral(" FROM ") +
                           table + QStringLiteral(" WHERE id = ?"),
                       {id});
    // A failed query and a missing row are reported through the same text as a difference, so
    // callers have one thing to check: whether the result is empty.
    if (!q)
        return q.error();
    if (!q->next())
        return QStringLiteral("row %1 not found").arg(id);
    // Collects the differences of the whole row, so one failing run shows them together.
    QStringList out;
    for (int i = 0; i < cols.size(); ++i)
        if (const QString m = mismatch(cols[i], q->value(i), expected.value(cols[i])); !m.isEmpty())
            out << m;
    return out.join(QStringLiteral("; "));
}

// Lets the data tables be written as short literals. The C++ type of a value matters later: 3 and
// 2.5 are compared as numbers by mismatch(), a QString as text. If a name occurs twice, the later
// value wins.
QVariantMap row(std::initializer_list<std::pair<const char *, QVariant>> values)
{
    QVariantMap m;
    for (const auto &[k, v] : values)
        m.insert(QString::fromLatin1(k), v);
    return m;
}

// Giving a column this value is not the same as leaving it out: an omitted column takes its
// default, while this one is stored as NULL. It serves for input, since mismatch() does not accept
// NULL as a match for an expected value.
const QVariant null; // an explicit NULL operand

} // namespace

// Qt Test runs the slots in the order they are declared here, and a slot ending in _data supplies
// the rows for the slot of the same name.
class TestSchema : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void installationCreatesTheDescribedSchema();
    void keyFacts_data();
    void keyFacts();
    void computedColumnsFollowTheirOperands_data();
    void computedColumnsFollowTheirOperands();
    void defaultsFillOmittedColumns_data();
    void defaultsFillOmittedColumns();
    void keysAreUniquePerShop_data();
    void keysAreUniquePerShop();
    void identitiesAreNeverReused();
    void viewsJoinLinesToTheirHeaders_data();
    void viewsJoinLinesToTheirHeaders();
    void documentNumberViewListsEveryKind();

private:
    // Declared first and so destroyed last: the folder is removed after the database handle below
    // is gone.
    QTemporaryDir m_dir;
    // Kept after the installation because cleanupTestCase needs the same server to drop the
    // registry database.
    ConnectionSettings m_settings;
    // A copy taken once from the installed registry database. The catalog tests only read it and
    // need no open connection.
    Catalog m_catalog;
    // The connection shared by the row tests; documentNumberViewListsEveryKind opens one of its
    // own.
    QSqlDatabase m_db;
};

void TestSchema::initTestCase()
{
    // Run in a zone far from UTC so that a default written in UTC cannot pass for local time.
    qputenv("TZ", "Asia/Shanghai");
    // Makes the C library take up the changed TZ. It runs before the installation and the first
    // connection, so later conversions to local time use the new zone.
    tzset();

    // The catalog is read from what the real installation produced, so the installer itself is
    // under test as well as the description.
    m_settings = testdb::installationSettings(m_dir.path());
    SHOP_VERIFY_OK(installation::initialise(m_settings));
    auto registry =
        connection::open(m_settings.serverParams(), QString::fromLatin1(TData::kRegistryDatabase),
                         QStringLiteral("catalog"));
    SHOP_VERIFY_OK(registry);
    auto catalog = readCatalog(*registry);
    SHOP_VERIFY_OK(catalog);
    m_catalog = *catalog;
    connection::close(QStringLiteral("catalog"));

    // From here on rows are written through this connection and not through the one the catalog
    // was read from.
    auto db = testdb::fresh();
    SHOP_VERIFY_OK(db);
    m_db = *db;
}

void TestSchema::cleanupTestCase()
{
    // Qt wants no QSqlDatabase copy left when a connection is removed, so the member gives up its
    // handle first.
    m_db = QSqlDatabase();
    connection::close(QStringLiteral("test"));
    // PostgreSQL refuses to drop a database that still has connections. The one to the registry
    // was closed at the end of the catalog reading.
    connection::drop(m_settings.serverParams(), QString::fromLatin1(TData::kRegistryDatabase));
}

// Compares the catalog with the description. Columns are matched in both directions, by name and
// by count; tables, indexes and views are looked up by their described names.
void TestSchema::installationCreatesTheDescribedSchema()
{
    const schema::Database &d = schema::current();
    for (const schema::Table &t : d.tables) {
        QVERIFY2(m_catalog.tables.contains(t.name().toLower()), qPrintable(t.name()));
        const auto cols = m_catalog.columns.value(t.name().toLower());
        // With equal counts and each described column found below, the engine cannot have an extra
        // column either.
        QCOMPARE(cols.size(), t.columns().size());
        for (const schema::Column &c : t.columns()) {
            const QString where = t.name() + u'.' + c.name;
            QVERIFY2(cols.contains(c.name.toLower()), qPrintable(where));
            const CatalogColumn &k = cols[c.name.toLower()];
            QVERIFY2(k.generated == c.isGenerated(),
                     qPrintable(where + QStringLiteral(" computed")));
            // Checked in both directions: an Id column must be numbered by the engine, and a
            // column of another type must not be.
            QVERIFY2(k.identity == (c.type == schema::Type::Id),
                     qPrintable(where + QStringLiteral(" identity")));
            QVERIFY2(defaultMatches(k.defaultText, c),
                     qPrintable(where + QStringLiteral(" default ") + k.defaultText));
        }
        for (const schema::Index &i : t.indexes()) {
            // Presence has to be checked first. value() gives false for an unknown name, which
            // would pass for an index described as not unique.
            QVERIFY2(m_catalog.indexes.contains(i.name.toLower()), qPrintable(i.name));
            QVERIFY2(m_catalog.indexes.value(i.name.toLower()) == i.unique, qPrintable(i.name));
        }
    }
    for (const schema::View &v : d.views)
        QVERIFY2(m_catalog.views.contains(v.name.toLower()), qPrintable(v.name));
}

// Selects what keyFacts() checks for a data row, and so how the row's other fields are read.
enum class Fact
{
    // Here the columns field holds table names and the table field stays empty.
    Tables,
    Computed,
    // Not computed, not an identity and without a default.
    Plain,
    Identity,
    // The one kind that reads the value field.
    Default,
    DefaultNow,
    // The relation must be a view, and the columns need only exist in it.
    ViewColumns
};
Q_DECLARE_METATYPE(Fact)

// What the rest of the program relies on, written out by hand so that a description that lost
// a table, a computed column or a default is caught.
void TestSchema::keyFacts_data()
{
    // The columns field is a comma-separated list that keyFacts() splits with list(). Spelling
    // follows the program, and case is ignored in the lookup.
    QTest::addColumn<Fact>("fact");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QString>("value");

    QTest::newRow("every table, with identity and writer columns")
        << Fact::Tables << QString()
        << QStringLiteral(
               "TableUsers,SystemAccountSet,ParameterPrice,CompanyInfo,DataDictionary,"
               "Customer,Supplier,StaffInformation,Attributes,AccessoriesName,PriceName,"
               "Stock,StockImage,StockModRecord,Stock_pjbs,Stock_pjtc,StockBack,"
               "StockSurplus,Storage,StorageList,StorageBack,StorageListBack,Stocktaking,"
               "StocktakingList,Sales,SalesList,SalesBack,SalesListBack,UrgentFiles,"
               "Sale_M_History,Storage_M_History,IncomeExpend,TransferList,Information,"
               "InformationNum,infoCommonly,Memorandum")
        << QString();

    // Builds the tag from the table name, so a failure names the table it belongs to.
    const auto computed = [](const char *table, const char *columns) {
        QTest::addRow("computed %s", table) << Fact::Computed << QString::fromLatin1(table)
                                            << QString::fromLatin1(columns) << QString();
    };
    computed("Stock", "jhje,xsje,pfje,dbje,ycje,wbje,jhje_hjs,jhje_tcs");
    computed("Stock_pjbs", "jhje");
    computed("Stock_pjtc", "jhje");
    computed("StockBack", "jhje,xsje,kdje");
    computed("Storage", "yfje,sqje");
    computed("StorageList", "jhje,xsje,sl_x,sl_w");
    computed("Stocktaking", "yks,ykje");
    computed("StocktakingList", "zmje,yks,ykje");
    computed("Sales", "C_sfje,C_sfje_kd,C_sq,C_lr");
    computed("SalesList", "jhje,xsje,kdje,sl_x,sl_w");
    computed("UrgentFiles", "sl_x,jhje,xsje");

    // Snapshots and archives hold copied values: nothing computed, no identity but their own.
    QTest::newRow("snapshot copies")
        << Fact::Plain << QStringLiteral("StockSurplus")
        << QStringLiteral("id,jhje,wbje,oper_time,zvdate,zvtime") << QString();
    // The snapshot has two numbers: id is copied with the row and must stay plain, while sid is
    // the one the engine gives out.
    QTest::newRow("snapshot identity")
        << Fact::Identity << QStringLiteral("StockSurplus") << QStringLiteral("sid") << QString();
    QTest::newRow("sales archive") << Fact::Plain << QStringLiteral("SalesBack")
                                   << QStringLiteral("id,C_sq,C_sfje") << QString();
    QTest::newRow("sales line archive") << Fact::Plain << QStringLiteral("SalesListBack")
                                        << QStringLiteral("id,sl_x,kdje") << QString();
    QTest::newRow("purchase archive")
        << Fact::Plain << QStringLiteral("StorageBack") << QStringLiteral("ID,sqje") << QString();
    QTest::newRow("purchase line archive") << Fact::Plain << QStringLiteral("StorageListBack")
                                           << QStringLiteral("id,sl_w") << QString();
    QTest::newRow("purchase identity")
        << Fact::Identity << QStringLiteral("Storage") << QStringLiteral("ID") << QString();

    // The value is written as constantDefault() returns it, without quotes or cast, also for
    // numeric columns.
    const auto byDefault = [](const char *table, const char *column, const QString &value) {
        QTest::addRow("default %s.%s", table, column)
            << Fact::Default << QString::fromLatin1(table) << QString::fromLatin1(column) << value;
    };
    byDefault("SystemAccountSet", "sjkbs", QStringLiteral("NO"));
    byDefault("TableUsers", "CJGLY_BS", QStringLiteral("*N*"));
    byDefault("IncomeExpend", "zt", QStringLiteral("×"));
    byDefault("StockImage", "oper_zv", QStringLiteral("@ZORVANE@"));
    byDefault("StockModRecord", "edit_del", QStringLiteral("1"));
    byDefault("Stock", "bs", QStringLiteral("0"));
    for (const char *table :
         {"Sales", "SalesList", "Storage", "StorageList", "Stocktaking", "UrgentFiles"})
        byDefault(table, "kd_bs", QStringLiteral("0"));
    byDefault("Sales", "bj_bs", QStringLiteral("0"));
    byDefault("Sales", "hkrq_bs", QStringLiteral("0"));
    byDefault("Storage", "dh_bs", QStringLiteral("0"));
    byDefault("StorageList", "yd_bs", QStringLiteral("1"));
    byDefault("StorageList", "selected", QStringLiteral("0"));
    byDefault("UrgentFiles", "rk_bs", QStringLiteral("0"));
    byDefault("Sales", "C_ysje", QStringLiteral("0"));
    // No value to compare: for a time default, keyFacts() only looks for the word "local" in the
    // engine's text.
    for (const char *table : {"Stock", "Information"})
        QTest::addRow("now %s", table) << Fact::DefaultNow << QString::fromLatin1(table)
                                       << QStringLiteral("oper_time") << QString();
    QTest::newRow("now StockImage") << Fact::DefaultNow << QStringLiteral("StockImage")
                                    << QStringLiteral("SaveTime") << QString();

    // The columns the history and statistics lists read from the views.
    QTest::newRow("sales lines with header")
        << Fact::ViewColumns << QStringLiteral("V_Sales_SalesList_inner")
        << QStringLiteral(
               "id,zvcode,oper_zv,pjbm,pjmc,pjmc_jm,pjmc_wbjm,cx,cxpp,cd,dw,ck,hw,sl,jhdj,jhje,"
               "xsdj,"
               "xsje,kddj,kdje,pjgg,pjbz,zvdate,khmc,khmc_jm,khmc_wbjm,lxdh,zdy,ywy,C_jhje,C_lr")
        << QString();
    QTest::newRow("purchase lines with header")
        << Fact::ViewColumns << QStringLiteral("V_Storage_StorageList_inner")
        << QStringLiteral(
               "id,zvcode,oper_zv,zvdate,gysmc,gysmc_jm,gysmc_wbjm,dh,zdy,ywy,pjbm,pjmc,pjmc_jm,"
               "pjmc_wbjm,cx,cd,sl,jhdj,jhje,xsdj,pfdj,dbdj,ycdj,wbdj,dw,ck,hw,pjgg,pjfl,cxpp,tycx,"
               "tyjh,ycbm,txm,pjbz")
        << QString();
    QTest::newRow("document numbers") << Fact::ViewColumns << QStringLiteral("V_ZVCODE")
                                      << QStringLiteral("zvcode,oper_zv") << QString();
}

void TestSchema::keyFacts()
{
    QFETCH(Fact, fact);
    QFETCH(QString, table);
    QFETCH(QString, columns);
    QFETCH(QString, value);

    // Handled apart and left early, because this kind names no single relation for the lookup
    // below.
    if (fact == Fact::Tables) {
        for (const QString &t : list(columns)) {
            QVERIFY2(m_catalog.tables.contains(t.toLower()), qPrintable(t));
            const auto cols = m_catalog.columns.value(t.toLower());
            for (const char *c : {"id", "oper_zv", "oper_no", "oper_name"})
                QVERIFY2(cols.contains(QString::fromLatin1(c)),
                         qPrintable(t + u'.' + QString::fromLatin1(c)));
        }
        return;
    }
    const QString relation = table.toLower();
    // The column hash mixes tables and views, so this is the check that a view was not installed
    // as a table, or the reverse.
    QVERIFY2((fact == Fact::ViewColumns ? m_catalog.views : m_catalog.tables).contains(relation),
             qPrintable(table));
    const auto cols = m_catalog.columns.value(relation);
    for (const QString &c : list(columns)) {
        const QString where = table + u'.' + c;
        QVERIFY2(cols.contains(c.toLower()), qPrintable(where));
        // The hash is const, so [] returns a copy, which the reference keeps alive. For an absent
        // column that copy would look like a plain one, hence the contains() check before it.
        const CatalogColumn &k = cols[c.toLower()];
        switch (fact) {
        case Fact::Computed:
            QVERIFY2(k.generated, qPrintable(where));
            break;
        case Fact::Plain:
            QVERIFY2(!k.generated && !k.identity && k.defaultText.isEmpty(), qPrintable(where));
            break;
        case Fact::Identity:
            QVERIFY2(k.identity, qPrintable(where));
            break;
        case Fact::Default:
            // The texts must be equal here, unlike the numeric comparison in defaultMatches(): 0.0
            // would not pass for 0.
            QVERIFY2(!k.defaultText.isEmpty() && constantDefault(k.defaultText) == value,
                     qPrintable(where + u' ' + k.defaultText));
            break;
        case Fact::DefaultNow:
            QVERIFY2(k.defaultText.contains(QStringLiteral("local"), Qt::CaseInsensitive),
                     qPrintable(where));
            break;
        // Tables has returned above, and for a view the presence check has already said it all.
        case Fact::Tables:
        case Fact::ViewColumns:
            break;
        }
    }
}

// Each row gives an insert, the values expected after it, an update and the values expected then.
// The stock row shows the pattern: 3 pieces at 2.5 give jhje 7.5 and at 4 give xsje 12. Then sl
// becomes 4 and jhdj NULL, so xsje follows to 16 while jhje, jhje_hjs and jhje_tcs fall to 0. A
// NULL operand counts as 0 and does not make the amount NULL.
void TestSchema::computedColumnsFollowTheirOperands_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QVariantMap>("inserted");
    QTest::addColumn<QVariantMap>("afterInsert");
    QTest::addColumn<QVariantMap>("updated");
    QTest::addColumn<QVariantMap>("afterUpdate");

    // clang-format off
    QTest::newRow("stock values at each price") << QStringLiteral("Stock")
        << row({{"sl", 3}, {"jhdj", 2.5}, {"xsdj", 4}, {"pfdj", 3}, {"dbdj", 2}, {"ycdj", 5},
                {"wbdj", 1.5}, {"sl_hjs", 1}, {"sl_tcs", 2}})
        << row({{"jhje", 7.5}, {"xsje", 12}, {"pfje", 9}, {"dbje", 6}, {"ycje", 15}, {"wbje", 4.5},
                {"jhje_hjs", 2.5}, {"jhje_tcs", 5}})
        << row({{"sl", 4}, {"jhdj", null}})
        << row({{"jhje", 0}, {"xsje", 16}, {"wbje", 6}, {"jhje_hjs", 0}, {"jhje_tcs", 0}});
    QTest::newRow("damage record") << QStringLiteral("Stock_pjbs")
        << row({{"bssl", 2}, {"jhdj", 3}}) << row({{"jhje", 6}})
        << row({{"jhdj", 4}}) << row({{"jhje", 8}});
    // 4 × 2.5 = 10. This time the quantity is the NULL operand, and the amount must again be 0.
    QTest::newRow("warehouse transfer") << QStringLiteral("Stock_pjtc")
        << row({{"trsl", 4}, {"jhdj", 2.5}}) << row({{"jhje", 10}})
        << row({{"trsl", null}}) << row({{"jhje", 0}});
    // Negative quantities keep their sign: -2 × 3 = -6. Clearing kddj brings only kdje to 0; jhje
    // must stay at -6.
    QTest::newRow("returned part") << QStringLiteral("StockBack")
        << row({{"sl", -2}, {"jhdj", 3}, {"xsdj", 4}, {"kddj", 5}})
        << row({{"jhje", -6}, {"xsje", -8}, {"kdje", -10}})
        << row({{"kddj", null}})
        << row({{"kdje", 0}, {"jhje", -6}});
    // yfje is pjje plus yf_je less yh_je, with NULL as 0: 100 + 10 - 0 = 110, and 30 paid leaves
    // sqje at 80. After the update, 100 + 10 - 10 = 100 and 100 paid leaves 0.
    QTest::newRow("purchase payable and owed") << QStringLiteral("Storage")
        << row({{"pjje", 100}, {"yf_je", 10}, {"yh_je", null}, {"yifuje", 30}})
        << row({{"yfje", 110}, {"sqje", 80}})
        << row({{"yh_je", 10}, {"yifuje", 100}})
        << row({{"yfje", 100}, {"sqje", 0}});
    // sl_x is sl less sl_s and sl_w is sl less sl_r: 5 - 0 = 5 and 5 - 2 = 3. Setting sl_s to 5
    // brings sl_x to 0 and must not touch sl_w.
    QTest::newRow("purchase line posted") << QStringLiteral("StorageList")
        << row({{"sl", 5}, {"jhdj", 2}, {"xsdj", 3}, {"sl_r", 2}})
        << row({{"jhje", 10}, {"xsje", 15}, {"sl_x", 5}, {"sl_w", 3}})
        << row({{"sl_s", 5}})
        << row({{"sl_x", 0}, {"sl_w", 3}});
    // The same subtraction has to work below zero: -2 - 0 = -2 before posting, and -2 - (-2) = 0
    // after it.
    QTest::newRow("purchase return line") << QStringLiteral("StorageList")
        << row({{"sl", -2}, {"jhdj", 4}, {"xsdj", 3}, {"th_bs", QStringLiteral("1")}})
        << row({{"jhje", -8}, {"xsje", -6}, {"sl_x", -2}})
        << row({{"sl_s", -2}})
        << row({{"sl_x", 0}});
    // Counted less booked: 8 - 10 = -2 pieces and 15 - 20 = -5 in money. With pdje NULL the money
    // difference is 0 - 20 = -20, and the piece count does not move.
    QTest::newRow("stocktake header") << QStringLiteral("Stocktaking")
        << row({{"zms", 10}, {"zmje", 20}, {"pds", 8}, {"pdje", 15}})
        << row({{"yks", -2}, {"ykje", -5}})
        << row({{"pdje", null}})
        << row({{"yks", -2}, {"ykje", -20}});
    // The counted amount is the stored pdje, not pds times pddj: 15 - 20 = -5, where 8 × 2 would
    // have given -4. After the update, 26 - 20 = 6 and not 4.
    QTest::newRow("stocktake line") << QStringLiteral("StocktakingList")
        << row({{"zms", 10}, {"zmdj", 2}, {"pds", 8}, {"pddj", 2}, {"pdje", 15}})
        << row({{"zmje", 20}, {"yks", -2}, {"ykje", -5}})
        << row({{"pds", 12}, {"pdje", 26}})
        << row({{"zmje", 20}, {"yks", 2}, {"ykje", 6}});
    // C_sfje is 100 + 10 - 5 = 105, and the same sum from C_kdje gives 125. C_lr is 105 - 60 = 45.
    // C_ysje is set to NULL on purpose, to override its default of 0. Once 105 is paid, C_sq is 0
    // while the profit stays as it was.
    QTest::newRow("sales receivable, owed and profit") << QStringLiteral("Sales")
        << row({{"C_xsje", 100}, {"C_kdje", 120}, {"C_jhje", 60}, {"C_ysf", 10}, {"C_ysf_kd", 10},
                {"C_yh", 5}, {"C_yh_kd", 5}, {"C_ysje", null}})
        << row({{"C_sfje", 105}, {"C_sfje_kd", 125}, {"C_sq", 105}, {"C_lr", 45}})
        << row({{"C_ysje", 105}})
        << row({{"C_sfje", 105}, {"C_sq", 0}, {"C_lr", 45}});
    // A NULL sl_s counts as nothing posted, so sl_x is the full 2. The fraction in sl_r checks
    // that quantities are not cut to whole numbers: 2 - 0.5 = 1.5.
    QTest::newRow("sales line posted") << QStringLiteral("SalesList")
        << row({{"sl", 2}, {"jhdj", 10}, {"xsdj", 15}, {"kddj", 16}, {"sl_s", null}, {"sl_r", 0.5}})
        << row({{"jhje", 20}, {"xsje", 30}, {"kdje", 32}, {"sl_x", 2}, {"sl_w", 1.5}})
        << row({{"sl_s", 2}})
        << row({{"sl_x", 0}, {"sl_w", 1.5}});
    // Raising the quantity from 2 to 3 after 2 were posted leaves just the difference, 1, in sl_x.
    QTest::newRow("sales line raised after posting") << QStringLiteral("SalesList")
        << row({{"sl", 2}, {"sl_s", 2}}) << row({{"sl_x", 0}})
        << row({{"sl", 3}}) << row({{"sl_x", 1}});
    // With th_bs at 2, sl_x is 0 although the amount is still -1 × 5 = -5. Changing the mark to 0
    // makes sl_x -1, so the mark alone decides whether the quantity counts.
    QTest::newRow("sales return kept out of stock") << QStringLiteral("SalesList")
        << row({{"sl", -1}, {"xsdj", 5}, {"th_bs", QStringLiteral("2")}})
        << row({{"sl_x", 0}, {"xsje", -5}})
        << row({{"th_bs", QStringLiteral("0")}})
        << row({{"sl_x", -1}});
    // Both amounts start at 30 by different routes: jhje is the surplus times jhdj, (5 - 2) × 10,
    // and xsje is sl times xsdj, 2 × 15. The update to 5 pulls them apart: 0 × 10 = 0 and 5 × 15 =
    // 75.
    QTest::newRow("urgent part surplus") << QStringLiteral("UrgentFiles")
        << row({{"sl", 2}, {"rksl", 5}, {"jhdj", 10}, {"xsdj", 15}})
        << row({{"sl_x", 3}, {"jhje", 30}, {"xsje", 30}})
        << row({{"sl", 5}})
        << row({{"sl_x", 0}, {"jhje", 0}, {"xsje", 75}});
    // clang-format on
}

// Reads the same row by id before and after the update, so rows left by other data sets do not
// matter. The second expectation may also name columns the update must leave alone.
void TestSchema::computedColumnsFollowTheirOperands()
{
    QFETCH(QString, table);
    QFETCH(QVariantMap, inserted);
    QFETCH(QVariantMap, afterInsert);
    QFETCH(QVariantMap, updated);
    QFETCH(QVariantMap, afterUpdate);

    auto id = insertRow(m_db, table, inserted);
    SHOP_VERIFY_OK(id);
    QString m = rowMismatch(m_db, table, *id, afterInsert);
    QVERIFY2(m.isEmpty(), qPrintable(QStringLiteral("after insert: ") + m));
    SHOP_VERIFY_OK(updateRow(m_db, table, *id, updated));
    m = rowMismatch(m_db, table, *id, afterUpdate);
    QVERIFY2(m.isEmpty(), qPrintable(QStringLiteral("after update: ") + m));
}

// Each insert names a single column, so the other values read back come from the engine. The
// expected lists mix declared defaults with computed columns.
void TestSchema::defaultsFillOmittedColumns_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QVariantMap>("inserted");
    QTest::addColumn<QVariantMap>("expected");

    // Flags are expected as text and must read exactly "0", while the plain 0 in the rows below is
    // compared as a number.
    const QString zero = QStringLiteral("0");
    // clang-format off
    QTest::newRow("income and expense") << QStringLiteral("IncomeExpend")
        << row({{"lb", QStringLiteral("收入")}})
        << row({{"zt", QStringLiteral("×")}, {"srje", 0}, {"zcje", 0}});
    QTest::newRow("sent message") << QStringLiteral("Information")
        << row({{"mob", QStringLiteral("13800000000")}})
        << row({{"oper_time", kNow}});
    QTest::newRow("picture") << QStringLiteral("StockImage")
        << row({{"kcid", QStringLiteral("7")}})
        << row({{"oper_zv", QStringLiteral("@ZORVANE@")}, {"SaveTime", kNow}});
    // With quantity and price both left out, jhje must still be 0. NULL would fail, because
    // mismatch() does not take it for 0.
    QTest::newRow("stock row") << QStringLiteral("Stock")
        << row({{"pjmc", QStringLiteral("刹车片")}})
        << row({{"bs", zero}, {"oper_time", kNow}, {"sl", 0}, {"jhje", 0}});
    QTest::newRow("stock edit journal") << QStringLiteral("StockModRecord")
        << row({{"glkc_id", QStringLiteral("7")}})
        << row({{"edit_del", QStringLiteral("1")}});
    // C_sq is computed from amounts that were not given, so a new header has to owe 0, not NULL.
    QTest::newRow("sales header") << QStringLiteral("Sales")
        << row({{"zvcode", QStringLiteral("XS-1")}})
        << row({{"kd_bs", zero}, {"bj_bs", zero}, {"hkrq_bs", zero}, {"C_ysje", 0}, {"C_sq", 0}});
    QTest::newRow("sales line") << QStringLiteral("SalesList")
        << row({{"zvcode", QStringLiteral("XS-1")}})
        << row({{"kd_bs", zero}, {"sl_s", 0}, {"sl_x", 0}});
    QTest::newRow("purchase header") << QStringLiteral("Storage")
        << row({{"zvcode", QStringLiteral("RK-1")}})
        << row({{"kd_bs", zero}, {"dh_bs", zero}, {"yifuje", 0}, {"sqje", 0}});
    QTest::newRow("reservation") << QStringLiteral("StorageList")
        << row({{"pjmc", QStringLiteral("机油")}})
        << row({{"kd_bs", zero}, {"yd_bs", QStringLiteral("1")}, {"selected", 0}});
    QTest::newRow("stocktake") << QStringLiteral("Stocktaking")
        << row({{"zvcode", QStringLiteral("PD-1")}})
        << row({{"kd_bs", zero}});
    QTest::newRow("urgent part") << QStringLiteral("UrgentFiles")
        << row({{"pjmc", QStringLiteral("灯泡")}})
        << row({{"rk_bs", zero}, {"kd_bs", zero}});
    QTest::newRow("user") << QStringLiteral("TableUsers")
        << row({{"MC", QStringLiteral("张三")}})
        << row({{"CJGLY_BS", QStringLiteral("*N*")}});
    QTest::newRow("account set") << QStringLiteral("SystemAccountSet")
        << row({{"ztmc", QStringLiteral("二号帐套")}})
        << row({{"sjkbs", QStringLiteral("NO")}});
    // clang-format on
}

// The row is read back right after the insert, which is what lets mismatch() compare a kNow column
// with the present time.
void TestSchema::defaultsFillOmittedColumns()
{
    QFETCH(QString, table);
    QFETCH(QVariantMap, inserted);
    QFETCH(QVariantMap, expected);

    auto id = insertRow(m_db, table, inserted);
    SHOP_VERIFY_OK(id);
    const QString m = rowMismatch(m_db, table, *id, expected);
    QVERIFY2(m.isEmpty(), qPrintable(m));
}

// One data row for each table and column that must be unique within a shop. TableUsers appears
// twice because its code and its name are unique independently.
void TestSchema::keysAreUniquePerShop_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");

    for (const char *table : {"Sales", "Storage", "Stocktaking"})
        QTest::addRow("document number in %s", table)
            << QString::fromLatin1(table) << QStringLiteral("zvcode");
    for (const char *table : {"Customer", "Supplier"})
        QTest::addRow("name in %s", table) << QString::fromLatin1(table) << QStringLiteral("khmc");
    QTest::newRow("user code") << QStringLiteral("TableUsers") << QStringLiteral("DM");
    QTest::newRow("user name") << QStringLiteral("TableUsers") << QStringLiteral("MC");
}

void TestSchema::keysAreUniquePerShop()
{
    QFETCH(QString, table);
    QFETCH(QString, column);

    // Naming the key after the column keeps the two TableUsers runs apart. The column not under
    // test stays NULL there, and a unique index does not treat NULLs as equal.
    const QString key = QStringLiteral("K-") + column;
    SHOP_VERIFY_OK(
        insertRow(m_db, table, {{QStringLiteral("oper_zv"), QStringLiteral("S1")}, {column, key}}));
    // The second row with the same key in the same shop is refused as a taken key.
    QSqlQuery q(m_db);
    // Written out instead of calling insertRow(), which would reduce the failure to a text;
    // isUniqueViolation() takes the query itself.
    QVERIFY(q.prepare(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (oper_zv, ") +
                      column + QStringLiteral(") VALUES (?, ?)")));
    q.addBindValue(QStringLiteral("S1"));
    q.addBindValue(key);
    QVERIFY(!q.exec());
    // A refusal alone proves little, since a misspelt column would also be refused. The reason
    // must be the taken key.
    QVERIFY2(sql::isUniqueViolation(q), qPrintable(sql::errorText(q)));
    // Another shop may use the same key.
    SHOP_VERIFY_OK(
        insertRow(m_db, table, {{QStringLiteral("oper_zv"), QStringLiteral("S2")}, {column, key}}));
}

// For each table with an Id column it inserts a row, deletes it and inserts again. If the first
// insert got 8, the second must get 9 or more. An engine that takes the highest existing number
// plus one would hand out 8 again.
void TestSchema::identitiesAreNeverReused()
{
    for (const schema::Table &t : schema::current().tables) {
        // Found by type and not by name, because the numbering column is not called id everywhere:
        // in StockSurplus it is sid.
        const auto idColumn =
            std::find_if(t.columns().cbegin(), t.columns().cend(),
                         [](const schema::Column &c) { return c.type == schema::Type::Id; });
        if (idColumn == t.columns().cend())
            continue;
        // Works only while no column demands a value, so a new mandatory column without a default
        // would fail here.
        const QString insert =
            QStringLiteral("INSERT INTO ") + t.name() + QStringLiteral(" DEFAULT VALUES");
        const QString last =
            QStringLiteral("SELECT max(") + idColumn->name + QStringLiteral(") FROM ") + t.name();
        SHOP_VERIFY_OK(sql::exec(m_db, insert));
        auto first = sql::scalar(m_db, last);
        SHOP_VERIFY_OK(first);
        // The deleted row is the one with the highest number. Removing a lower one would not show
        // whether numbers are reused.
        SHOP_VERIFY_OK(sql::exec(m_db,
                                 QStringLiteral("DELETE FROM ") + t.name() +
                                     QStringLiteral(" WHERE ") + idColumn->name +
                                     QStringLiteral(" = ?"),
                                 {*first}));
        SHOP_VERIFY_OK(sql::exec(m_db, insert));
        auto second = sql::scalar(m_db, last);
        SHOP_VERIFY_OK(second);
        QVERIFY2(second->toLongLong() > first->toLongLong(), qPrintable(t.name()));
    }
}

// The party field names the column that holds the other side's name, khmc for sales and gysmc for
// purchases. Computed columns must come through the view: the sales row expects C_lr 100 - 60 = 40
// from the header, and jhje 2 × 15 = 30 from the line.
void TestSchema::viewsJoinLinesToTheirHeaders_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("headers");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("party");
    QTest::addColumn<QVariantMap>("header");
    QTest::addColumn<QVariantMap>("line");
    QTest::addColumn<QVariantMap>("expected");

    // clang-format off
    QTest::newRow("sales") << QStringLiteral("V_Sales_SalesList_inner") << QStringLiteral("Sales")
        << QStringLiteral("SalesList") << QStringLiteral("khmc")
        << row({{"lxdh", QStringLiteral("13900000000")}, {"C_xsje", 100}, {"C_jhje", 60}})
        << row({{"sl", 2}, {"jhdj", 15}, {"xsdj", 25}, {"hw", QStringLiteral("*JJ*")}})
        << row({{"lxdh", QStringLiteral("13900000000")}, {"C_lr", 40}, {"jhje", 30}, {"xsje", 50},
                {"hw", QStringLiteral("*JJ*")}});
    // yfje 100 + 5 = 105 comes from the header, jhje 2 × 15 = 30 from the line.
    QTest::newRow("purchase") << QStringLiteral("V_Storage_StorageList_inner")
        << QStringLiteral("Storage") << QStringLiteral("StorageList") << QStringLiteral("gysmc")
        << row({{"dh", QStringLiteral("0571-1")}, {"pjje", 100}, {"yf_je", 5}})
        << row({{"sl", 2}, {"jhdj", 15}, {"pfdj", 18}})
        << row({{"dh", QStringLiteral("0571-1")}, {"yfje", 105}, {"jhje", 30}, {"pfdj", 18}});
    // clang-format on
}

// Sets up headers and lines that a wrong join would mix up, then reads the view for shop S1 and
// compares both the values and the exact list of line ids.
void TestSchema::viewsJoinLinesToTheirHeaders()
{
    QFETCH(QString, view);
    QFETCH(QString, headers);
    QFETCH(QString, lines);
    QFETCH(QString, party);
    QFETCH(QVariantMap, header);
    QFETCH(QVariantMap, line);
    QFETCH(QVariantMap, expected);

    // Shop and number together identify a document; lines are tied to their header by this pair.
    const auto doc = [](const char *shop, const char *number) {
        return QVariantMap{{QStringLiteral("oper_zv"), QString::fromLatin1(shop)},
                           {QStringLiteral("zvcode"), QString::fromLatin1(number)}};
    };
    // Works on a copy, so the shared maps stay unchanged. For a name present in both, the value
    // from the second map wins.
    const auto with = [](QVariantMap m, const QVariantMap &more) {
        m.insert(more);
        return m;
    };
    // Header "N-1" in shop S1, the same number in shop S2, and a line whose header is gone.
    // Lines carry an older party and no date until posting: the view shows the header's.
    const QVariantMap headerValues =
        with(header, {{QStringLiteral("zvdate"), QStringLiteral("2024-03-01")},
                      {QStringLiteral("kd_bs"), QStringLiteral("4")},
                      {party, QStringLiteral("甲")}});
    const QVariantMap lineValues = with(
        line, {{QStringLiteral("kd_bs"), QStringLiteral("1")}, {party, QStringLiteral("旧名称")}});
    SHOP_VERIFY_OK(insertRow(m_db, headers, with(doc("S1", "N-1"), headerValues)));
    // If the view joined by number alone, this header would also match the lines of S1 and they
    // would come out twice, once with the wrong party.
    SHOP_VERIFY_OK(
        insertRow(m_db, headers, with(doc("S2", "N-1"), {{party, QStringLiteral("乙")}})));
    // Two lines under one header, because the view must give one row for each line and not one for
    // each document.
    QList<qint64> ids;
    for (int i = 0; i < 2; ++i) {
        auto id = insertRow(m_db, lines, with(doc("S1", "N-1"), lineValues));
        SHOP_VERIFY_OK(id);
        ids << *id;
    }
    SHOP_VERIFY_OK(insertRow(m_db, lines, with(doc("S2", "N-1"), lineValues)));
    // No header N-9 exists, so this line must be absent from the view although its shop is the one
    // queried.
    SHOP_VERIFY_OK(insertRow(m_db, lines, with(doc("S1", "N-9"), lineValues)));

    // Both tables have kd_bs with different values: the line's 1 must appear under the plain name
    // and the header's 4 as header_kd_bs. The party must be the header's name, not the older one
    // stored in the line.
    const QVariantMap want =
        with(expected, {{QStringLiteral("zvcode"), QStringLiteral("N-1")},
                        {QStringLiteral("zvdate"), QStringLiteral("2024-03-01")},
                        {QStringLiteral("kd_bs"), QStringLiteral("1")},
                        {QStringLiteral("header_kd_bs"), QStringLiteral("4")},
                        {party, QStringLiteral("甲")}});
    const QStringList cols = want.keys();
    // Ordered by id so that the rows can be compared with the ids in the order they were inserted.
    auto q = sql::exec(m_db,
                       QStringLiteral("SELECT id, ") + cols.join(u',') + QStringLiteral(" FROM ") +
                           view + QStringLiteral(" WHERE oper_zv = ? ORDER BY id"),
                       {QStringLiteral("S1")});
    SHOP_VERIFY_OK(q);
    QList<qint64> seen;
    while (q->next()) {
        // The id is selected first, so the column at cols[i] is read at position i + 1 below.
        seen << q->value(0).toLongLong();
        for (int i = 0; i < cols.size(); ++i) {
            const QString m = mismatch(cols[i], q->value(i + 1), want.value(cols[i]));
            QVERIFY2(m.isEmpty(), qPrintable(m));
        }
    }
    // Catches lines that are missing, repeated or not wanted. It also covers an empty result, for
    // which the loop above checks nothing.
    QCOMPARE(seen, ids);
}

// Puts one document into each of the three tables and expects the view to list the three numbers.
void TestSchema::documentNumberViewListsEveryKind()
{
    // Needs a database of its own: the shared one already holds sales, purchases and stocktakes
    // from other tests, so the count below would not be 0.
    auto db = testdb::fresh(QStringLiteral("numbers"));
    SHOP_VERIFY_OK(db);
    const QString count = QStringLiteral("SELECT count(*) FROM V_ZVCODE");
    auto none = sql::scalar(*db, count);
    SHOP_VERIFY_OK(none);
    // Shows that the view starts empty, so the numbers found later can only come from the inserts
    // that follow.
    QCOMPARE(none->toInt(), 0);
    const std::initializer_list<std::pair<const char *, const char *>> documents = {
        {"Sales", "XS-1"}, {"Storage", "RK-1"}, {"Stocktaking", "PD-1"}};
    for (const auto &[table, number] : documents)
        SHOP_VERIFY_OK(insertRow(*db, QString::fromLatin1(table),
                                 {{QStringLiteral("oper_zv"), QStringLiteral("@ZORVANE@")},
                                  {QStringLiteral("zvcode"), QString::fromLatin1(number)}}));
    auto q = sql::exec(
        *db, QStringLiteral("SELECT zvcode FROM V_ZVCODE WHERE oper_zv = ? ORDER BY zvcode"),
        {QStringLiteral("@ZORVANE@")});
    SHOP_VERIFY_OK(q);
    QStringList numbers;
    while (q->next())
        numbers << q->value(0).toString();
    // The expected list is in the order of the numbers, as the query sorts them, and not in the
    // order of insertion.
    QCOMPARE(numbers,
             (QStringList{QStringLiteral("PD-1"), QStringLiteral("RK-1"), QStringLiteral("XS-1")}));
    *q = QSqlQuery();
    *db = QSqlDatabase();
    // Comes after the query and the database handle have been replaced by empty ones, since Qt
    // wants neither in use when a connection is removed.
    connection::close(QStringLiteral("numbers"));
}

SHOP_DB_TEST_MAIN(TestSchema)
#include "tst_schema.moc"
