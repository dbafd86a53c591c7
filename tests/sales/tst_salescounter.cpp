/*
 * Checks pricing, party and stock searches, line sums and settlement defaults by calling the
 * functions directly, on a test database where one is needed. initTestCase opens m_db once; init
 * resets it and rebuilds m_g with known parameters before each test and each data row, so a test
 * may change either freely. Most tests come in pairs, a _data slot listing inputs with expected
 * results and a slot of the same name that fills the tables and compares. Search functions hand
 * back a statement with its values, which the tests run themselves; the helpers stock, party and
 * codesOf insert the rows and read the codes back.
 */
#include "Billing.h"
#include "CounterSearches.h"
#include "DocumentLines.h"
#include "DocumentWindowKind.h"
#include "LineRules.h"
#include "SalesFixture.h"
#include "SalesPrices.h"

#include <QTest>

using namespace salesfixture;

// What the sales-side document windows ask of the database and of their rules, without a
// window: the proposed price, the party drop-down, the stock pages of the search boxes, the
// lines with their sums, and the kind description the windows are built from.
class TestSalesCounter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void priceRules_data();
    void priceRules();
    void proposedPrice_data();
    void proposedPrice();
    void partyMatches_data();
    void partyMatches();
    void stockPages_data();
    void stockPages();
    void stockLevels_data();
    void stockLevels();
    void linesAndSums();
    void salesOrderDescription();
    void offeredPaymentMethods_data();
    void offeredPaymentMethods();

private:
    qint64 stock(const QString &code, const QString &name, const QString &initials,
                 const QString &cx, const QString &cx_jm, const QString &txm, double xsdj = 100.0,
                 const QString &shop = schema::shopCode());
    void party(const QString &table, const QString &name, const QString &initials,
               const QString &code, const QString &shop = schema::shopCode());
    // Codes of the stock rows a page lists, in its order.
    QStringList codesOf(const StockPage &page);

    QSqlDatabase m_db;
    // Rebuilt by init(), because priceRules and stockPages insert parameters of their own that
    // must not reach the next row.
    Globals m_g = client(QStringLiteral("token-a"));
};

void TestSalesCounter::initTestCase()
{
    auto db = testdb::fresh(QStringLiteral("counter"));
    SHOP_VERIFY_OK(db);
    m_db = *db;
}

void TestSalesCounter::init()
{
    SHOP_VERIFY_OK(testdb::reset(m_db));
    m_g = client(QStringLiteral("token-a"));
    // Factors for levels A, B and C; D gets text that is no number on purpose, to test the
    // fallback to 1. cbjjs is the 5 that hidden_cost adds. The last three switch combined search
    // off and set both typed searches to "contains". std::pair deduces const char* for literals of
    // any length, which gives the list one element type.
    for (const auto &[column, value] :
         {std::pair{"xsdja", "0.9"}, std::pair{"xsdjb", "0.8"}, std::pair{"xsdjc", "0.95"},
          std::pair{"xsdjd", "x"}, std::pair{"cbjjs", "5"}, std::pair{"pjcx", "0"},
          std::pair{"s_pjmc", "0"}, std::pair{"s_pjbm", "0"}})
        m_g.parameters.insert(QString::fromLatin1(column), QString::fromLatin1(value));
}

// Inserts one row with 5 pieces at a cost of 60 and returns its id, which RETURNING delivers with
// the insert itself. A failed insert is only warned about and yields 0, so it shows up later in
// the calling test's own checks.
qint64 TestSalesCounter::stock(const QString &code, const QString &name, const QString &initials,
                               const QString &cx, const QString &cx_jm, const QString &txm,
                               double xsdj, const QString &shop)
{
    auto q = sql::exec(m_db,
                       QStringLiteral("INSERT INTO Stock (bs, pjbm, pjmc, pjmc_jm, cx, cx_jm, txm, "
                                      "ck, sl, jhdj, xsdj, oper_zv) VALUES ('0', ?, ?, ?, ?, ?, ?, "
                                      "'总仓', 5, 60, ?, ?) RETURNING id"),
                       {code, name, initials, cx, cx_jm, txm, xsdj, shop});
    if (!q)
        qWarning("%s", qPrintable(q.error()));
    return q && q->next() ? q->value(0).toLongLong() : 0;
}

// A table name cannot be bound as a value, so it is joined into the text while the rest is bound.
// QVERIFY returns from this helper alone: after a failure the calling test is marked failed but
// runs on.
void TestSalesCounter::party(const QString &table, const QString &name, const QString &initials,
                             const QString &code, const QString &shop)
{
    // The table name comes from the test itself.
    QVERIFY(sql::exec(m_db,
                      QStringLiteral("INSERT INTO ") + table +
                          QStringLiteral(" (khmc, khmc_jm, khdm, oper_zv) VALUES (?, ?, ?, ?)"),
                      {name, initials, code, shop})
                .ok());
}

// Problems come back as a one-element list such as <closed> or <error ...>, which matches no
// expected list of codes, so the caller's single QCOMPARE reports them with their text.
QStringList TestSalesCounter::codesOf(const StockPage &page)
{
    if (page.closesList())
        return {QStringLiteral("<closed>")};
    QStringList codes;
    auto q = sql::exec(m_db, page.query.statement, page.query.values);
    if (!q)
        return {QStringLiteral("<error %1>").arg(q.error())};
    while (q->next())
        codes << q->value(QStringLiteral("pjbm")).toString();
    // Rows read by the search itself are the rows the statement reads again, in its order.
    if (page.rows) {
        QStringList shown;
        // Rows read by the search are bare value lists without column names; the position of pjbm
        // has to be looked up in page.fields.
        const qsizetype code = page.fields.indexOf(QStringLiteral("pjbm"));
        for (const QVariantList &row : *page.rows)
            shown << row.value(code).toString();
        if (shown != codes)
            return {
                QStringLiteral("<rows %1 differ from %2>").arg(shown.join(u','), codes.join(u','))};
    }
    return codes;
}

// --- rules without the database -----------------------------------------------------------

void TestSalesCounter::priceRules_data()
{
    QTest::addColumn<QString>("sjbz");
    QTest::addColumn<QString>("level");
    QTest::addColumn<double>("price"); // of a retail price of 100.00
    // A customer's sjbz is turned into a level, and the level's factor is applied to the retail
    // price: A gives 100 × 0.9 = 90. An empty level leaves the retail price as it is.
    QTest::newRow("A") << "A"
                       << "A" << 90.0;
    // Blanks around the letter are trimmed, but its case counts, as the row with the small a
    // shows.
    QTest::newRow("C") << " C "
                       << "C" << 95.0;
    QTest::newRow("factor that is not a number counts 1") << "D"
                                                          << "D" << 100.0;
    QTest::newRow("lower case is no level") << "a"
                                            << "" << 100.0;
    QTest::newRow("anything else is the plain price") << "VIP"
                                                      << "" << 100.0;
    QTest::newRow("blank") << ""
                           << "" << 100.0;
}

void TestSalesCounter::priceRules()
{
    QFETCH(QString, sjbz);
    QFETCH(QString, level);
    QFETCH(double, price);
    QCOMPARE(customer_price_level(sjbz), level);
    QCOMPARE(level_price(m_g, 100.0, level), price);
    // Level prices are cents.
    QCOMPARE(level_price(m_g, 33.33, QStringLiteral("B")), 26.66);
    // cbjjs is an amount added to the cost, not a percentage: 60 + 5 = 65, where five percent
    // would give 63.
    QCOMPARE(hidden_cost(m_g, 60.0), 65.0);

    // The cost column is refused when two things meet: ckmmkd is 1 and the clerk's cost_allowed is
    // "0". Either alone does not refuse it, and an empty cost_allowed counts as permission.
    BillingClerk clerk;
    clerk.cost_allowed = QStringLiteral("0");
    QVERIFY(!cost_column_refused(m_g, clerk)); // without billing passwords
    m_g.parameters.insert(QStringLiteral("ckmmkd"), QStringLiteral("1"));
    QVERIFY(cost_column_refused(m_g, clerk));
    clerk.cost_allowed.clear();
    QVERIFY(!cost_column_refused(m_g, clerk));
}

// --- proposed price -------------------------------------------------------------------------

void TestSalesCounter::proposedPrice_data()
{
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("level");
    QTest::addColumn<bool>("stockGone");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("lastPrice"); // 0: none
    QTest::newRow("no customer: retail") << ""
                                         << "" << false << 100.0 << 0.0;
    QTest::newRow("no customer: level A") << ""
                                          << "A" << false << 90.0 << 0.0;
    // The level C price would be 95; the 88 this customer last paid comes before it.
    QTest::newRow("last price to the customer wins") << "宏达汽修"
                                                     << "C" << false << 88.0 << 88.0;
    QTest::newRow("customer who never bought it: level") << "远东运输"
                                                         << "C" << false << 95.0 << 0.0;
    QTest::newRow("name is trimmed") << " 宏达汽修 "
                                     << "" << false << 88.0 << 88.0;
    // The sale at 0 is on record but is not taken as a price, so the proposal falls back to
    // retail, and no last price is reported.
    QTest::newRow("sold at 0 counts as never sold") << "零价客户"
                                                    << "" << false << 100.0 << 0.0;
    // A missing stock row is not an error: the proposal is 0 and the call still succeeds.
    QTest::newRow("stock row gone") << ""
                                    << "" << true << 0.0 << 0.0;
}

void TestSalesCounter::proposedPrice()
{
    QFETCH(QString, customer);
    QFETCH(QString, level);
    QFETCH(bool, stockGone);
    QFETCH(double, price);
    QFETCH(double, lastPrice);
    // The retail price is stock()'s default of 100, the base for the expected 90 and 95.
    const qint64 id =
        stock(QStringLiteral("BRK-1"), QStringLiteral("刹车片"), QStringLiteral("SCP"),
              QStringLiteral("桑塔纳"), QStringLiteral("STN"), QString());
    // Settled sales: 88 to 宏达汽修 (an older 70 before it), 0 to 零价客户; an unsettled 50 and
    // another shop's 60 do not count.
    QVERIFY(addHeader(m_db, QStringLiteral("XS-20260101-001"), QStringLiteral("4"),
                      QStringLiteral("宏达汽修")));
    QVERIFY(addHeader(m_db, QStringLiteral("XS-20260101-002"), QStringLiteral("4"),
                      QStringLiteral("宏达汽修")));
    QVERIFY(addHeader(m_db, QStringLiteral("XS-20260101-003"), QStringLiteral("1"),
                      QStringLiteral("宏达汽修")));
    QVERIFY(addHeader(m_db, QStringLiteral("XS-20260101-004"), QStringLiteral("4"),
                      QStringLiteral("零价客户")));
    QVERIFY(addLine(m_db, m_g, QStringLiteral("XS-20260101-001"), id, 1, 70) > 0);
    QVERIFY(addLine(m_db, m_g, QStringLiteral("XS-20260101-002"), id, 1, 88) > 0);
    QVERIFY(addLine(m_db, m_g, QStringLiteral("XS-20260101-003"), id, 1, 50) > 0);
    QVERIFY(addLine(m_db, m_g, QStringLiteral("XS-20260101-004"), id, 1, 0) > 0);
    // A copy of m_g that differs in the shop code alone. Its line is entered last and under the
    // same number as the 88, so a lookup that ignored the shop could answer 60.
    Globals other = m_g;
    other.ShopCode = QStringLiteral("OTHER");
    QVERIFY(addLine(m_db, other, QStringLiteral("XS-20260101-002"), id, 1, 60) > 0);
    // Deleted only now, because the sale lines above are entered against this stock id.
    if (stockGone)
        SHOP_VERIFY_OK(sql::exec(m_db, QStringLiteral("DELETE FROM Stock WHERE id = ?"), {id}));

    auto proposed = proposed_sales_price(m_db, m_g, customer, id, level);
    SHOP_VERIFY_OK(proposed);
    QCOMPARE(*proposed, price);
    auto last = last_sales_price(m_db, m_g, customer, id);
    SHOP_VERIFY_OK(last);
    // The test data writes "no last price" as 0. The second comparison tells an empty optional
    // from a stored 0, which value_or alone would hide.
    QCOMPARE(last->value_or(0.0), lastPrice);
    QCOMPARE(last->has_value(), lastPrice != 0.0);
}

// --- party drop-down ----------------------------------------------------------------------

void TestSalesCounter::partyMatches_data()
{
    QTest::addColumn<bool>("suppliers");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("names"); // in entry order; <closed>: no drop-down
    // A third customer, 别家汽修, contains the text too but belongs to another shop and must not
    // appear.
    QTest::newRow("name") << false << "汽修" << QStringList{"宏达汽修", "东方汽修"};
    QTest::newRow("pinyin initials ignoring case") << false << "hdqx" << QStringList{"宏达汽修"};
    // PD sits at the end of the stored FPPD, so initials are matched anywhere, not just from the
    // start.
    QTest::newRow("wubi initials") << false << "PD" << QStringList{"远东运输"};
    QTest::newRow("code") << false << "K-0" << QStringList{"宏达汽修", "东方汽修", "远东运输"};
    QTest::newRow("wildcards are text") << false << "%" << QStringList{"百分%商行"};
    // In LIKE an unescaped underscore stands for any one character and would find every customer.
    // No name or code entered here contains one, so the list is empty.
    QTest::newRow("underscore is text") << false << "_" << QStringList{};
    // Finding nothing still gives a drop-down, an empty one; only empty text, the next row, gives
    // none at all.
    QTest::newRow("nothing found") << false << "无此客户" << QStringList{};
    QTest::newRow("empty text closes") << false << "" << QStringList{"<closed>"};
    // 汽 is also in two of this shop's customer names, so a lookup in the wrong table would show.
    QTest::newRow("suppliers from their own table") << true << "汽" << QStringList{"华北汽配"};
}

void TestSalesCounter::partyMatches()
{
    QFETCH(bool, suppliers);
    QFETCH(QString, typed);
    QFETCH(QStringList, names);
    const QString customer = QStringLiteral("Customer");
    party(customer, QStringLiteral("宏达汽修"), QStringLiteral("HDQX"), QStringLiteral("K-01"));
    party(customer, QStringLiteral("东方汽修"), QStringLiteral("DFQX"), QStringLiteral("K-02"));
    party(customer, QStringLiteral("远东运输"), QStringLiteral("YDYS"), QStringLiteral("K-03"));
    party(customer, QStringLiteral("百分%商行"), QStringLiteral("BFSH"), QStringLiteral("P1"));
    party(customer, QStringLiteral("别家汽修"), QStringLiteral("BJQX"), QStringLiteral("K-04"),
          QStringLiteral("OTHER"));
    party(QStringLiteral("Supplier"), QStringLiteral("华北汽配"), QStringLiteral("HBQP"),
          QStringLiteral("G-01"));
    // party() does not fill the wubi initials, so the one customer searched by them gets them
    // here.
    SHOP_VERIFY_OK(sql::exec(
        m_db, QStringLiteral("UPDATE Customer SET khmc_wbjm = 'FPPD' WHERE khmc = '远东运输'")));

    // Without a value in matches there is no statement to run, which the test records as <closed>.
    // Otherwise the columns are checked even when no row was found, since the record keeps its
    // field names.
    const auto matches = party_matches(
        engineOf(m_db), m_g, suppliers ? PartySide::Supplier : PartySide::Customer, typed);
    QStringList found;
    if (!matches) {
        found << QStringLiteral("<closed>");
    } else {
        auto q = sql::exec(m_db, matches->statement, matches->values);
        SHOP_VERIFY_OK(q);
        while (q->next())
            found << q->value(QStringLiteral("khmc")).toString();
        // Every column the drop-down hands on.
        for (const char *column : {"khdm", "lxdh", "lxr", "sjbz"})
            QVERIFY2(q->record().indexOf(QLatin1String(column)) >= 0, column);
    }
    QCOMPARE(found, names);
}

// --- stock pages -----------------------------------------------------------------------------

void TestSalesCounter::stockPages_data()
{
    QTest::addColumn<QString>(
        "search"); // typed-name, typed-code, barcode, model, quick, all, where
    QTest::addColumn<QString>("pjcx");
    QTest::addColumn<QString>("mode"); // s_pjmc and s_pjbm
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("locateField");

    // One value for two parameters: as pjcx it means no combined search, as mode it means
    // "contains".
    const QString any = QStringLiteral("0");
    QTest::newRow("name contains, by name") << "typed-name" << any << any << "SCP"
                                            << QStringList{"BRK-2", "BRK-1", "XSCP-9"} << "pjmc_jm";
    // Small letters match the stored SCP, and XSCP-9 drops out because its initials start with X.
    QTest::newRow("name starts with") << "typed-name" << any << "1"
                                      << "scp" << QStringList{"BRK-2", "BRK-1"} << "pjmc_jm";
    QTest::newRow("name ends with") << "typed-name" << any << "2"
                                    << "CP" << QStringList{"BRK-2", "BRK-1", "XSCP-9"} << "pjmc_jm";
    // With pjcx at 0 the plus is an ordinary character. No initials contain it, so nothing is
    // found, while the next row reads the same text as two parts.
    QTest::newRow("plus is text without combined search") << "typed-name" << any << "1"
                                                          << "SC+ST" << QStringList{} << "pjmc_jm";
    // SC has to start the name's initials and ST the model's. BRK-2 fails on its model JD, XSCP-9
    // on both.
    QTest::newRow("combined name and model") << "typed-name"
                                             << "1"
                                             << "1"
                                             << "SC+ST" << QStringList{"BRK-1"} << "pjmc_jm";
    // With no plus typed the model puts no limit on the rows, but the name must still start with
    // the text, so XSCP-9 stays out.
    QTest::newRow("combined without model") << "typed-name"
                                            << "1"
                                            << "1"
                                            << "SC" << QStringList{"BRK-2", "BRK-1"} << "pjmc_jm";
    // BRK-1 comes before BRK-2 here, the reverse of the pages ordered by name, so the two orders
    // cannot be mistaken for each other.
    QTest::newRow("code contains, by code")
        << "typed-code" << any << any << "RK-" << QStringList{"BRK-1", "BRK-2"} << "pjbm";
    QTest::newRow("combined code and model") << "typed-code"
                                             << "1"
                                             << "1"
                                             << "BRK+JD" << QStringList{"BRK-2"} << "pjbm";
    QTest::newRow("emptied box closes the list")
        << "typed-name" << any << any << "" << QStringList{"<closed>"} << "";
    QTest::newRow("barcode, by barcode")
        << "barcode" << any << any << "6900" << QStringList{"BRK-1", "BRK-2"} << "txm";
    QTest::newRow("emptied barcode closes")
        << "barcode" << any << any << "" << QStringList{"<closed>"} << "";
    QTest::newRow("model, by name")
        << "model" << any << any << "捷达" << QStringList{"BRK-2", "XSCP-9"} << "cx";
    // The bar is this test's own separator between the quick search's name and model fields.
    QTest::newRow("quick: name and model")
        << "quick" << any << any << "SCP|捷达" << QStringList{"BRK-2", "XSCP-9"} << "";
    QTest::newRow("quick: wubi initials")
        << "quick" << any << any << "RLW" << QStringList{"OIL-1"} << "";
    // Unlike the typed and barcode boxes, an empty quick search does not close the list but shows
    // the shop's whole stock.
    QTest::newRow("quick: nothing typed lists all")
        << "quick" << any << any << "" << QStringList{"BRK-2", "BRK-1", "XSCP-9", "OIL-1"} << "";
    QTest::newRow("all, by name") << "all" << any << any << ""
                                  << QStringList{"BRK-2", "BRK-1", "XSCP-9", "OIL-1"} << "";
    QTest::newRow("advanced search condition")
        << "where" << any << any << "" << QStringList{"OIL-1"} << "";
}

// The same rows on both engines, each in the order its page promises; another shop's rows never.
void TestSalesCounter::stockPages()
{
    QFETCH(QString, search);
    QFETCH(QString, pjcx);
    QFETCH(QString, mode);
    QFETCH(QString, typed);
    QFETCH(QStringList, codes);
    QFETCH(QString, locateField);
    // The names differ only in their last digit, so that every collation orders them alike:
    // BRK-2, BRK-1, XSCP-9, OIL-1.
    stock(QStringLiteral("BRK-1"), QStringLiteral("刹车片2"), QStringLiteral("SCP"),
          QStringLiteral("桑塔纳"), QStringLiteral("STN"), QStringLiteral("690001"));
    // Entered after BRK-1 yet ahead of it by name, so rows returned in entry order would fail the
    // comparison.
    stock(QStringLiteral("BRK-2"), QStringLiteral("刹车片1"), QStringLiteral("SCP"),
          QStringLiteral("捷达"), QStringLiteral("JD"), QStringLiteral("690002"));
    stock(QStringLiteral("OIL-1"), QStringLiteral("刹车片4"), QStringLiteral("JY"),
          QStringLiteral("桑塔纳"), QStringLiteral("STN"), QStringLiteral("770001"));
    stock(QStringLiteral("XSCP-9"), QStringLiteral("刹车片3"), QStringLiteral("XSCP"),
          QStringLiteral("捷达"), QStringLiteral("JD"), QString());
    // Its name ends in 0 and would come first on each page sorted by name, so a page that forgot
    // the shop would show it at the top.
    stock(QStringLiteral("BRK-3"), QStringLiteral("刹车片0"), QStringLiteral("SCP"),
          QStringLiteral("捷达"), QStringLiteral("JD"), QStringLiteral("690003"), 100.0,
          QStringLiteral("OTHER"));
    SHOP_VERIFY_OK(sql::exec(m_db, QStringLiteral("UPDATE Stock SET pjmc_wbjm = 'RLW' "
                                                  "WHERE pjbm = 'OIL-1'")));
    // Opening stock is sold like any other stock row.
    SHOP_VERIFY_OK(sql::exec(m_db, QStringLiteral("UPDATE Stock SET bs = '1' "
                                                  "WHERE pjbm = 'XSCP-9'")));
    // Set after init() has put in its defaults; mode goes to both the name and the code parameter,
    // and the search under test decides which one counts.
    m_g.parameters.insert(QStringLiteral("pjcx"), pjcx);
    m_g.parameters.insert(QStringLiteral("s_pjmc"), mode);
    m_g.parameters.insert(QStringLiteral("s_pjbm"), mode);

    const Engine engine = engineOf(m_db);
    StockPage page;
    // The typed search takes the database and can fail, so its result is checked before the page
    // is taken out. The other searches return their page directly.
    if (search.startsWith(u"typed")) {
        auto typedPage = stock_page_typed(
            m_db, m_g, search == u"typed-name" ? PartSearchField::pjmc : PartSearchField::pjbm,
            typed);
        SHOP_VERIFY_OK(typedPage);
        page = *typedPage;
    } else if (search == u"barcode") {
        page = stock_page_barcode(engine, m_g, typed);
    } else if (search == u"model") {
        page = stock_page_model(engine, m_g, typed);
    } else if (search == u"quick") {
        QuickSearch quick;
        // value() gives an empty string for a part that is not there: "RLW" fills the name and
        // leaves the model empty.
        const QStringList parts = typed.split(u'|');
        quick.name = parts.value(0);
        quick.model = parts.value(1);
        page = stock_page_quick(engine, m_g, quick);
    } else if (search == u"all") {
        page = stock_page_all(m_g);
    } else {
        AdvancedSearch advanced;
        // JY is OIL-1's initials, not part of its name, so the condition built from pjmc has to
        // look at the initials as well.
        advanced.pjmc = QStringLiteral("JY");
        page = stock_page_where(m_g, advanced_search_condition(m_g, engine, advanced));
    }
    QCOMPARE(codesOf(page), codes);
    QCOMPARE(page.locateField, locateField);
    // The text to locate is what was typed, unchanged: for the combined search that is "SC+ST"
    // with its plus.
    if (!locateField.isEmpty())
        QCOMPARE(page.locateText, typed);
}

void TestSalesCounter::stockLevels_data()
{
    QTest::addColumn<double>("sl");
    QTest::addColumn<double>("kcxx");
    QTest::addColumn<double>("kcsx");
    // Kept as int so that the enum needs no meta type of its own to be test data.
    QTest::addColumn<int>("level");
    QTest::newRow("within") << 5.0 << 1.0 << 10.0 << int(StockLevel::Normal);
    // Both limits belong to the normal range: 1 at a lower limit of 1 and 10 at an upper limit of
    // 10 raise nothing.
    QTest::newRow("at the lower limit") << 1.0 << 1.0 << 10.0 << int(StockLevel::Normal);
    QTest::newRow("below the lower limit") << 2.0 << 5.0 << 10.0 << int(StockLevel::Shortage);
    QTest::newRow("at the upper limit") << 10.0 << 1.0 << 10.0 << int(StockLevel::Normal);
    QTest::newRow("above the upper limit") << 11.0 << 1.0 << 10.0 << int(StockLevel::Overstock);
}

void TestSalesCounter::stockLevels()
{
    QFETCH(double, sl);
    QFETCH(double, kcxx);
    QFETCH(double, kcsx);
    QFETCH(int, level);
    QCOMPARE(int(stock_level(sl, kcxx, kcsx)), level);
}

// --- lines ------------------------------------------------------------------------------------

// The lines of one document of this shop in entry order, summed in cents.
void TestSalesCounter::linesAndSums()
{
    const qint64 a = stock(QStringLiteral("BRK-1"), QStringLiteral("刹车片"), QStringLiteral("SCP"),
                           QStringLiteral("桑塔纳"), QStringLiteral("STN"), QString());
    const qint64 b = stock(QStringLiteral("OIL-1"), QStringLiteral("机油"), QStringLiteral("JY"),
                           QStringLiteral("桑塔纳"), QStringLiteral("STN"), QString());
    const QString number = QStringLiteral("XS-20261215-001");
    QVERIFY(addHeader(m_db, number, QStringLiteral("0")));
    // 3 × 0.1 + 7 × 0.7 + 1 × 33.33 = 38.53 (a sum of doubles would show 38.529999...).
    const qint64 first = addLine(m_db, m_g, number, a, 3, 0.1);
    const qint64 second = addLine(m_db, m_g, number, b, 7, 0.7);
    const qint64 third = addLine(m_db, m_g, number, a, 1, 33.33);
    QVERIFY(first > 0 && second > 0 && third > 0);
    // Two lines that must stay out of the result: one under another number, one under this number
    // but another shop's. At 1000 each, either would be plain to see in the sums.
    addLine(m_db, m_g, QStringLiteral("XS-20261215-002"), a, 1, 1000);
    Globals other = m_g;
    other.ShopCode = QStringLiteral("OTHER");
    addLine(m_db, other, number, a, 1, 1000);

    auto lines = document_lines(m_db, m_g, number);
    SHOP_VERIFY_OK(lines);
    QCOMPARE(lines->rows.size(), 3);
    QCOMPARE(lines->xsje, 38.53);
    QCOMPARE(lines->kdje, 38.53);
    // 3 + 7 + 1 = 11 pieces at a cost of 20 each. The cost of 60 that stock() stores does not
    // enter here.
    QCOMPARE(lines->jhje, 11 * 20.0);
    // rowOf turns a line's id into its position in rows, counted from 0, and answers -1 for an id
    // the document does not have.
    QCOMPARE(lines->rowOf(first), 0);
    QCOMPARE(lines->rowOf(third), 2);
    QCOMPARE(lines->rowOf(999999), -1);
    for (const char *field : {"id", "glid_kc", "th_bs", "pjbm", "pjmc_jm", "sl", "xsdj", "xsje",
                              "kddj", "kdje", "jhje", "ck", "hw", "pjbz", "kd_bs", "sl_s"})
        QVERIFY2(lines->fields.contains(QLatin1String(field), Qt::CaseInsensitive), field);

    // The second line is the document's only one for stock row b, so deleting it below must turn
    // the answer to false although lines for a remain.
    auto has = document_has_stock_line(m_db, m_g, number, b);
    SHOP_VERIFY_OK(has);
    QVERIFY(*has);
    SHOP_VERIFY_OK(sql::exec(m_db, QStringLiteral("DELETE FROM SalesList WHERE id = ?"), {second}));
    has = document_has_stock_line(m_db, m_g, number, b);
    SHOP_VERIFY_OK(has);
    QVERIFY(!*has);

    // A number without lines is a valid question: the call succeeds with no rows and sums of 0.
    auto none = document_lines(m_db, m_g, QStringLiteral("XS-20261215-099"));
    SHOP_VERIFY_OK(none);
    QVERIFY(none->rows.isEmpty());
    QCOMPARE(none->xsje, 0.0);
}

// --- the kind description ------------------------------------------------------------------

void TestSalesCounter::salesOrderDescription()
{
    // The expected texts are written out instead of taken from the description, so a change to any
    // of the values compared here has to be made in both places.
    const DocumentWindowKind &k = sales_order_window();
    QCOMPARE(k.kind, DocumentKind::SalesOrder);
    QCOMPARE(document_kind(k.kind).prefix, QStringLiteral("XS"));
    QCOMPARE(k.className, QStringLiteral("TForm_xs_xsd"));
    QCOMPARE(k.caption, QStringLiteral("销售单"));
    // Every dialog is named after the window.
    for (const QString &dialog : {k.addDialog, k.editDialog, k.urgentDialog, k.settleDialog,
                                  k.openDialog, k.quotationImportDialog})
        QVERIFY2(dialog.startsWith(k.className + u'_'), qPrintable(dialog));
    // Compared as one ordered list, so two rights that changed places fail as surely as a wrong
    // one.
    QCOMPARE(QStringList(
                 {k.oldRight, k.voidRight, k.urgentRight, k.openAwaitingRight, k.openSettledRight}),
             QStringList({"zv122", "zv125", "zv147", "zv123", "zv124"}));
    QCOMPARE(k.settleCaption, QStringLiteral("销售"));
    QCOMPARE(k.settleButton, QStringLiteral("结算(F1)"));
    QCOMPARE(k.searchKind, QStringLiteral("XSD"));
    QCOMPARE(k.reportName, QStringLiteral("销售单"));
    QCOMPARE(k.partNameKind, QStringLiteral("XS"));
    QVERIFY(k.creditCheck);
    QCOMPARE(k.paymentMethods, PaymentMethods::All);
    QVERIFY(k.extraLineColumns.isEmpty());
}

void TestSalesCounter::offeredPaymentMethods_data()
{
    QTest::addColumn<int>("offered");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("start"); // the method a new settlement starts on
    QTest::addColumn<QString>("account");
    QTest::addColumn<double>("received");
    // 现金 is the default and paid on the spot, so the settlement starts with its account filled in
    // and the full 300 received.
    QTest::newRow("all") << int(PaymentMethods::All) << QStringList{"挂帐", "现金", "月结"}
                         << "现金"
                         << "现金帐户" << 300.0;
    // The default is not among the names offered, so the start moves to the first that is, 挂帐,
    // with no account and nothing received.
    QTest::newRow("on account only")
        << int(PaymentMethods::OnAccountOnly) << QStringList{"挂帐", "月结"} << "挂帐"
        << "" << 0.0;
}

// A kind offering only payment methods on account starts its settlement on one of those, even
// when the dictionary's default is paid on the spot.
void TestSalesCounter::offeredPaymentMethods()
{
    QFETCH(int, offered);
    QFETCH(QStringList, names);
    QFETCH(QString, start);
    QFETCH(QString, account);
    QFETCH(double, received);
    // bs 1 marks the method paid on the spot and 0 those on account, which is what the restricted
    // kind filters by; mr 1 marks the default. The shop code is bound three times because each
    // placeholder takes its own value.
    SHOP_VERIFY_OK(sql::exec(
        m_db,
        QStringLiteral("INSERT INTO DataDictionary (lb, mc, bs, mr, szzh, oper_zv) VALUES "
                       "('付款方式', '挂帐', '0', '0', '', ?), "
                       "('付款方式', '现金', '1', '1', '现金帐户', ?), "
                       "('付款方式', '月结', '0', '0', '', ?)"),
        {m_g.ShopCode, m_g.ShopCode, m_g.ShopCode}));
    // The test's own object: changing its payment methods leaves the description returned by
    // sales_order_window() alone.
    DocumentWindowKind kind = sales_order_window();
    kind.paymentMethods = PaymentMethods(offered);

    auto methods = dictionary_choices(m_db, m_g, QStringLiteral("付款方式"));
    SHOP_VERIFY_OK(methods);
    QStringList offeredNames;
    for (const DictionaryChoice &c : offered_payment_methods(*methods, kind.paymentMethods))
        offeredNames << c.name;
    QCOMPARE(offeredNames, names);

    // Only the number is filled in, so the starting method, account and amounts come from the
    // dictionary, the kind and the 300 passed below.
    DocumentMemory memory;
    memory.zvcode = QStringLiteral("XS-20261215-001");
    auto settlement = settlement_start_for(m_db, m_g, kind, memory, 300.0);
    SHOP_VERIFY_OK(settlement);
    QCOMPARE(settlement->fkfs, start);
    QCOMPARE(settlement->szzh, account);
    QCOMPARE(settlement->money.bcfk, received);
    // The amount due stays 300 in both rows; the payment method changes only what counts as
    // received.
    QCOMPARE(settlement->money.yfje, 300.0);
}

SHOP_DB_TEST_MAIN(TestSalesCounter)
#include "tst_salescounter.moc"
