/*
 * Checks what a settlement leaves in the database by running it against a real one and reading the
 * tables back. One connection, opened at the start, serves the whole class; before each test or
 * data row the tables are reset and two accounts and two stock rows are put in, so expected
 * figures can be written as plain numbers. A typical test writes a document, fills a
 * SettlementInput, passes both to sales_settle under the client that holds the document's lock,
 * and then compares stock, account balances, header columns and line rows. The threaded test is
 * the exception: its clients open connections of their own and meet only in the database.
 */
#include "Dialect.h"
#include "DocumentWindowKind.h"
#include "Documents.h"
#include "LineRules.h"
#include "SalesFixture.h"
#include "Settlement.h"

#include <QRandomGenerator>
#include <QTest>

#include <latch>
#include <thread>
#include <vector>

using namespace salesfixture;

// Settling sales documents: the dialog's money fields, the credit check, posting with and
// without audit, the header and customer, the money account on first and later settlements,
// failures that leave everything as it was, and clients settling on the same stock at once.
class TestSettlement : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void moneyFields_data();
    void moneyFields();
    void dialogStart();
    void creditLimit_data();
    void creditLimit();

    void postingWithAndWithoutAudit_data();
    void postingWithAndWithoutAudit();
    void returnsAndQuotations();
    void stockEffectByKind_data();
    void stockEffectByKind();
    void quotationBooksNoMoneyAndMovesNoStock();
    void returnDisposalChangedAfterPosting();
    void settlingAgain_data();
    void settlingAgain();
    void refusedOrFailedSettlementChangesNothing_data();
    void refusedOrFailedSettlementChangesNothing();
    void concurrentSettlementsLoseNoQuantity();
    void paidDocumentsOweNothing();
    void settlementBeyondTheBoundsIsRefused();

private:
    // A three-line order on rows m_rows[0] (two lines) and m_rows[1]: parts amount 500.00.
    QString makeOrder(QSqlDatabase db, const Globals &g);
    // A complete input that a test then spoils or adjusts in the one place it is about.
    SettlementInput input(const QString &number, const QString &account, double received) const;

    QSqlDatabase m_db;
    // The client most tests act as. The same Globals goes to makeOrder or holdLock and then to
    // sales_settle, so the one settling is the one holding the document's lock.
    Globals m_g = client(QStringLiteral("token-a"));
    // Ids of the stock rows that init() creates, holding 10 and 20 pieces. They are set anew
    // before each test, so an id must not be carried from one test to the next.
    qint64 m_rows[2] = {0, 0};
};

namespace {

// The four values end up in the header columns khmc, lxdh, lxr and zdy, in this order;
// postingWithAndWithoutAudit() compares them there.
const DocumentParty customer{QStringLiteral("宏达汽修"), QStringLiteral("13800000000"),
                             QStringLiteral("张经理"), QStringLiteral("王芳")};

// Reads one header column as text. The column name is joined into the statement because a
// placeholder can stand for a value but not for an identifier, so pass fixed names from the test
// here; the document number is bound.
QString header(const QSqlDatabase &db, const QString &column, const QString &number)
{
    return value(db,
                 QStringLiteral("SELECT ") + column +
                     QStringLiteral(" FROM Sales WHERE zvcode = ?"),
                 {number})
        .toString();
}

// As header(), for amounts: converting to double lets QCOMPARE compare numbers, so it does not
// matter how an engine writes 470 as text.
double headerMoney(const QSqlDatabase &db, const QString &column, const QString &number)
{
    return value(db,
                 QStringLiteral("SELECT ") + column +
                     QStringLiteral(" FROM Sales WHERE zvcode = ?"),
                 {number})
        .toDouble();
}

} // namespace

// Opens the database once for all tests; init() then empties it between them, which spares a new
// database for each data row.
void TestSettlement::initTestCase()
{
    auto db = testdb::fresh(QStringLiteral("settlement"));
    SHOP_VERIFY_OK(db);
    m_db = *db;
}

// Qt Test calls this before each test function and again before each row of its data, so no row
// sees stock, money or documents left by the one before.
void TestSettlement::init()
{
    // The reset has to come first: done later, it would remove the accounts and stock added below.
    SHOP_VERIFY_OK(testdb::reset(m_db));
    // Both accounts must exist, because settling on an account the database does not know is
    // refused. They start without bookings, so a later balance is the sum of what the test booked.
    QVERIFY(addAccount(m_db, QStringLiteral("现金")));
    QVERIFY(addAccount(m_db, QStringLiteral("银行")));
    // The quantities are the starting point of the figures below: an order from makeOrder() takes
    // 3 and 4 pieces, leaving 7 and 16.
    m_rows[0] = addStock(m_db, QStringLiteral("刹车片"), 10);
    m_rows[1] = addStock(m_db, QStringLiteral("机油滤清器"), 20);
}

// Returns an empty string when the number cannot be reserved or the header cannot be saved.
// QVERIFY cannot be used here, since it leaves the function with a plain return and this one has a
// value to return; callers check the result instead.
QString TestSettlement::makeOrder(QSqlDatabase db, const Globals &g)
{
    DocumentModel model(db, g, DocumentKind::SalesOrder);
    auto r = model.reserve();
    if (!r || *r != DocumentModel::Reserved::Ready)
        return QString();
    const QString number = model.number();
    // Two lines share one stock row on purpose: posting has to take their sum, 3 pieces, and not
    // just the quantity of one of them. Adding the lines moves no stock yet; that happens when the
    // order is settled.
    addLine(db, g, number, m_rows[0], 2, 100); // 200
    addLine(db, g, number, m_rows[0], 1, 100); // 100
    addLine(db, g, number, m_rows[1], 4, 50);  // 200
    // Settled by the same client, which keeps the document's lock as its window would.
    return model.saveHeader(customer).ok() ? number : QString();
}

// Builds a settlement on account (flag "0") with parts of 500.00 and the given receipt. Tests that
// change the flag, the freight or the rate afterwards must have the amounts recomputed, and that
// replaces the receipt passed in here.
SettlementInput TestSettlement::input(const QString &number, const QString &account,
                                      double received) const
{
    SettlementInput in;
    in.zvcode = number;
    in.zvdate = QStringLiteral("2026-12-15");
    in.money.pjje = 500;
    in.money.paymentFlag = QStringLiteral("0");
    in.money.recompute();
    // Set after recompute(), which would overwrite it: with flag "0" the recomputed receipt is 0.
    in.money.bcfk = received;
    in.fkfs = QStringLiteral("现金");
    in.fplx = QStringLiteral("普通发票");
    in.fplx_sl = 0.03;
    in.szzh = account;
    in.ywy = QStringLiteral("小李");
    in.fhfs = QStringLiteral("自提");
    in.djbz = QStringLiteral("下午取货");
    in.party = customer;
    return in;
}

void TestSettlement::moneyFields_data()
{
    QTest::addColumn<double>("parts");
    QTest::addColumn<double>("freight");
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("flag");
    QTest::addColumn<double>("discount");
    QTest::addColumn<double>("receivable");
    QTest::addColumn<double>("received");

    // The rate applies to the parts and not to the freight: 500 × 0.1 gives a discount of 50.00,
    // and 500 + 20 − 50 leaves 470.00. Had the freight been discounted too, the discount would be
    // 52.00.
    QTest::newRow("paid on the spot") << 500.0 << 20.0 << 0.9 << "1" << 50.0 << 470.0 << 470.0;
    // The same amounts as the row before with the other flag: the receivable stays 470.00, but
    // nothing counts as received.
    QTest::newRow("on account") << 500.0 << 20.0 << 0.9 << "0" << 50.0 << 470.0 << 0.0;
    QTest::newRow("blank flag") << 500.0 << 20.0 << 0.9 << "" << 50.0 << 470.0 << 0.0;
    QTest::newRow("rate 0.9 on 1000") << 1000.0 << 0.0 << 0.9 << "1" << 100.0 << 900.0 << 900.0;
    QTest::newRow("no discount") << 333.33 << 0.0 << 1.0 << "1" << 0.0 << 333.33 << 333.33;
    // 99.99 × 0.05 is 4.9995, which rounds to a discount of 5.00; 99.99 − 5.00 then leaves 94.99.
    // Discount and receivable are both whole cents, so they add up to the parts amount again.
    QTest::newRow("rounded to cents") << 99.99 << 0.0 << 0.95 << "1" << 5.0 << 94.99 << 94.99;
}

// Follows the order in which the fields change: parts and flag first, then freight, then the rate.
// The recomputations in between must leave nothing behind that alters the final amounts.
void TestSettlement::moneyFields()
{
    QFETCH(double, parts);
    QFETCH(double, freight);
    QFETCH(double, rate);
    QFETCH(QString, flag);
    QFETCH(double, discount);
    QFETCH(double, receivable);
    QFETCH(double, received);

    SettlementMoney m;
    m.pjje = parts;
    m.paymentFlag = flag;
    m.recompute();
    m.yf_je = freight;
    m.recompute();
    // No recompute() follows: setRate() has to bring discount, receivable and receipt up to date
    // by itself, and the next three lines depend on it.
    m.setRate(rate);
    QCOMPARE(m.yh_je, discount);
    QCOMPARE(m.yfje, receivable);
    QCOMPARE(m.bcfk, received);

    // A typed receipt stands until the next recomputation.
    m.bcfk = 12.5;
    QCOMPARE(m.bcfk, 12.5);
    // Replaces the typed 12.50 with the amount that follows from the flag, so a receipt entered by
    // hand has to be set after the last recomputation.
    m.recompute();
    QCOMPARE(m.bcfk, received);
}

// Checks the values a settlement starts with in three cases: a new document, one settled before,
// and a pre-sale settled before. They differ in whether the values come from the dictionary or
// from the stored header.
void TestSettlement::dialogStart()
{
    // Adds one dictionary entry for this client's shop. The column bs serves both categories used
    // here: for a payment method it holds the flag "0" or "1", for an invoice type a number such
    // as "0.13". fromUtf8 is needed because the arguments are plain char literals with Chinese
    // text.
    const auto entry = [&](const char *lb, const char *mc, const char *bs, const char *szzh,
                           const char *mr) {
        return sql::exec(
            m_db,
            QStringLiteral("INSERT INTO DataDictionary (lb, mc, bs, szzh, mr, oper_zv) "
                           "VALUES (?, ?, ?, ?, ?, ?)"),
            {QString::fromUtf8(lb), QString::fromUtf8(mc), QString::fromUtf8(bs),
             QString::fromUtf8(szzh), QString::fromUtf8(mr), m_g.ShopCode});
    };
    // Entries of these categories that are already there could carry the mark or come first, and
    // the defaults expected below would then not be the ones from the four inserts.
    SHOP_VERIFY_OK(sql::exec(m_db, QStringLiteral("DELETE FROM DataDictionary WHERE lb IN "
                                                  "('付款方式', '发票类型')")));
    // The unmarked method goes in before the marked one, so finding 现金 as the default shows that
    // the mark in mr counts and not the order. Neither invoice type is marked, which leaves the
    // first of them as the default.
    SHOP_VERIFY_OK(entry("付款方式", "挂帐", "0", "", "0"));
    SHOP_VERIFY_OK(entry("付款方式", "现金", "1", "现金", "1"));
    SHOP_VERIFY_OK(entry("发票类型", "普通发票", "0", "", "0"));
    SHOP_VERIFY_OK(entry("发票类型", "增值税发票", "0.13", "", "0"));

    // A new document: the marked payment method with its account, the first invoice type.
    DocumentMemory fresh;
    // The memory gets nothing but a number, and no header is stored under it. The date expected
    // below, 2026-12-15, is the one written in the digits 20261215 of the number.
    fresh.zvcode = QStringLiteral("XS-20261215-001");
    auto start = settlement_start(m_db, m_g, fresh, 500);
    SHOP_VERIFY_OK(start);
    QCOMPARE(start->fkfs, QStringLiteral("现金"));
    QCOMPARE(start->szzh, QStringLiteral("现金"));
    QCOMPARE(start->fplx, QStringLiteral("普通发票"));
    QCOMPARE(start->zvdate, QStringLiteral("2026-12-15"));
    // The default method carries flag "1", so the whole 500.00 is proposed as received.
    QCOMPARE(start->money.bcfk, 500.0);

    auto credit = payment_method(m_db, m_g, QStringLiteral("挂帐"));
    SHOP_VERIFY_OK(credit);
    QVERIFY(credit->has_value());
    QCOMPARE((*credit)->bs, QStringLiteral("0"));
    // A method missing from the dictionary is not an error: the call succeeds with an empty
    // optional, and callers have to test both.
    auto unknown = payment_method(m_db, m_g, QStringLiteral("支票"));
    SHOP_VERIFY_OK(unknown);
    QVERIFY(!unknown->has_value());

    // A document settled before shows what its header holds.
    const QString number = QStringLiteral("XS-20261201-002");
    QVERIFY(addHeader(m_db, number, QStringLiteral("4"), customer.name));
    // The stored values differ from the dictionary's defaults (挂帐 instead of 现金, 增值税发票 instead of
    // 普通发票), so a start that ignored the header would show.
    SHOP_VERIFY_OK(sql::exec(m_db,
                             QStringLiteral("UPDATE Sales SET fkfs = '挂帐', fkfs_bs = '0', "
                                            "fplx = '增值税发票', fplx_sl = 0.13, szzh = '银行', "
                                            "ywy = '小李', djbz = '月结' WHERE zvcode = ?"),
                             {number}));
    DocumentMemory old;
    old.zvcode = number;
    // State "4" is that of a document already settled and posted, as reopening one would leave it
    // in the memory.
    old.old_kd_bs = QStringLiteral("4");
    start = settlement_start(m_db, m_g, old, 500);
    SHOP_VERIFY_OK(start);
    QCOMPARE(start->fkfs, QStringLiteral("挂帐"));
    QCOMPARE(start->money.paymentFlag, QStringLiteral("0"));
    // The header's flag "0" decides the proposal: nothing received, although 500.00 of parts is
    // passed in.
    QCOMPARE(start->money.bcfk, 0.0);
    QCOMPARE(start->fplx_sl, 0.13);
    QCOMPARE(start->szzh, QStringLiteral("银行"));
    QCOMPARE(start->zvdate, QStringLiteral("2026-12-01"));
    QCOMPARE(start->djbz, QStringLiteral("月结"));
    QCOMPARE(start->money.yh_zk, 1.0);

    // A pre-sale settled before takes its method's flag and account from the dictionary as it
    // is now (the stored ones may have been changed since).
    const QString preSale = QStringLiteral("YS-20261201-001");
    QVERIFY(addHeader(m_db, preSale, QStringLiteral("4"), customer.name));
    // Header and dictionary disagree on purpose. The header says flag "1" and account 银行, while
    // the entry for 挂帐 has flag "0" and a different account value, so the checks below show which
    // of the two was read.
    SHOP_VERIFY_OK(sql::exec(m_db,
                             QStringLiteral("UPDATE Sales SET fkfs = '挂帐', fkfs_bs = '1', "
                                            "szzh = '银行' WHERE zvcode = ?"),
                             {preSale}));
    // The memory is reused with its state "4"; just the number changes.
    old.zvcode = preSale;
    start = settlement_start_for(m_db, m_g, pre_sale_window(), old, 500);
    SHOP_VERIFY_OK(start);
    QCOMPARE(start->fkfs, QStringLiteral("挂帐"));
    QCOMPARE(start->money.paymentFlag, QStringLiteral("0"));
    QCOMPARE(start->szzh, QString());
    // Follows the dictionary's flag "0". With the stored flag "1" the full 500.00 would be
    // proposed.
    QCOMPARE(start->money.bcfk, 0.0);
}

void TestSettlement::creditLimit_data()
{
    QTest::addColumn<bool>("limited");
    QTest::addColumn<double>("limit");
    QTest::addColumn<double>("extra"); // added to the settled debt of 1000.00
    QTest::addColumn<bool>("refused");

    // The limit is inclusive: a debt of 1000.00 against a limit of 1000.00 passes, and 1000.01 in
    // the next row does not.
    QTest::newRow("debt equal to the limit") << true << 1000.0 << 0.0 << false;
    QTest::newRow("one cent more") << true << 1000.0 << 0.01 << true;
    // The limit of 0.00 is not applied when the customer is not marked as limited; otherwise a
    // debt of 1500.00 would be refused.
    QTest::newRow("no limit") << false << 0.0 << 500.0 << false;
    QTest::newRow("below the limit") << true << 2000.0 << 999.99 << false;
}

// Builds a debt from documents in different states and compares it with the customer's limit. Here
// "refused" means that overLimit() answers true; no settlement is made in this test.
void TestSettlement::creditLimit()
{
    QFETCH(bool, limited);
    QFETCH(double, limit);
    QFETCH(double, extra);
    QFETCH(bool, refused);

    const QString name = customer.name;
    SHOP_VERIFY_OK(sql::exec(
        m_db,
        QStringLiteral("INSERT INTO Customer (khmc, xyed_bs, xyed, tzwl, "
                       "oper_zv) VALUES (?, ?, ?, '0', ?)"),
        {name, limited ? QStringLiteral("1") : QStringLiteral("0"), limit, m_g.ShopCode}));
    // Debts count on settled orders ("2" and "4"), never on quotations or unsettled documents.
    const struct
    {
        const char *number;
        const char *state;
        double amount;
    } docs[] = {{"XS-20261201-001", "4", 600.0},  {"YS-20261201-001", "2", 400.0},
                {"XS-20261201-002", "4", extra},  {"BJ-20261201-001", "4", 9000.0},
                {"XS-20261201-003", "1", 9000.0}, {"XS-20261201-004", "3", 9000.0}};
    // Expected to count are 600.00 in state "4", 400.00 in state "2" and the extra amount. The
    // documents that must not count carry 9000.00 each, so a single one let in by mistake would
    // exceed every limit in the data. The quotation is in state "4", so it has to be left out for
    // its kind and not for its state.
    for (const auto &d : docs) {
        QVERIFY(addHeader(m_db, QString::fromLatin1(d.number), QString::fromLatin1(d.state), name));
        SHOP_VERIFY_OK(sql::exec(m_db,
                                 QStringLiteral("UPDATE Sales SET C_xsje = ? WHERE zvcode = ?"),
                                 {d.amount, QString::fromLatin1(d.number)}));
    }
    auto credit = customer_credit(m_db, m_g, name);
    SHOP_VERIFY_OK(credit);
    QVERIFY(credit->found);
    QVERIFY(credit->debt.has_value());
    // Rounded to cents like other money, since 1000.0 + 0.01 has no exact binary form.
    QCOMPARE(*credit->debt, dialect::round2(1000.0 + extra));
    QCOMPARE(credit->overLimit(), refused);

    // A customer without documents gets a successful result with no value, which differs from a
    // debt of 0.00; paidDocumentsOweNothing() shows the other case.
    auto none = customer_debt(m_db, m_g, QStringLiteral("新客户"));
    SHOP_VERIFY_OK(none);
    QVERIFY(!none->has_value());
}

void TestSettlement::postingWithAndWithoutAudit_data()
{
    QTest::addColumn<bool>("audit");
    QTest::newRow("posted at settlement") << false;
    QTest::newRow("left for the audit") << true;
}

// Settles the same order with and without audit. The audit holds back the stock and the posting of
// the lines; header amounts, customer and receipt are the same in both rows, so those checks have
// no branch.
void TestSettlement::postingWithAndWithoutAudit()
{
    QFETCH(bool, audit);
    const QString number = makeOrder(m_db, m_g);
    QVERIFY(!number.isEmpty());

    SettlementInput in = input(number, QStringLiteral("现金"), 0);
    in.auditFirst = audit;
    // The flag and the freight are plain assignments; setRate() then recomputes everything from
    // them. 500 + 20 − 50 gives 470.00, which replaces the receipt of 0 passed to input().
    in.money.paymentFlag = QStringLiteral("1");
    in.money.yf_je = 20;
    in.money.setRate(0.9);
    QCOMPARE(in.money.bcfk, 470.0);
    auto settled = sales_settle(m_db, m_g, in);
    SHOP_VERIFY_OK(settled);
    // State "2" is settled and waiting for the audit, "4" is settled and posted.
    QCOMPARE(settled->kd_bs, audit ? QStringLiteral("2") : QStringLiteral("4"));

    // Stock falls by exactly the lines' quantities per row, or not at all.
    QCOMPARE(stockOf(m_db, m_rows[0]), audit ? 10.0 : 7.0);
    // Without audit 4 of 20 pieces leave this row, and 2 + 1 of 10 leave the other one.
    QCOMPARE(stockOf(m_db, m_rows[1]), audit ? 20.0 : 16.0);
    // rowsOf() gives a row as "column=value" parts joined by "|", in the order of the SELECT. The
    // checks below match pieces of that text, so reordering the columns here means changing them
    // as well.
    const QStringList lines = rowsOf(
        m_db,
        QStringLiteral("SELECT kd_bs, sl_s, sl_x, khmc, zvdate FROM SalesList WHERE zvcode = ? "
                       "ORDER BY id"),
        {number});
    QCOMPARE(lines.size(), 3);
    for (const QString &line : lines) {
        // A posted line has kd_bs 1 and nothing left in sl_x; a line waiting for the audit has
        // kd_bs 0 and nothing in sl_s. The "|" after a digit matters: without it "sl_x=0" would
        // also match a value such as 0.5.
        QVERIFY2(
            line.contains(audit ? QStringLiteral("kd_bs=0|sl_s=0|") : QStringLiteral("kd_bs=1|")),
            qPrintable(line));
        QVERIFY2(line.contains(audit ? QStringLiteral("sl_x=") : QStringLiteral("sl_x=0|")),
                 qPrintable(line));
        // The customer and the date reach the lines in both cases, audit or not. endsWith works
        // because these are the last two columns selected.
        QVERIFY2(line.endsWith(QStringLiteral("khmc=宏达汽修|zvdate=2026-12-15")),
                 qPrintable(line));
    }

    // Every header column.
    QCOMPARE(header(m_db, QStringLiteral("kd_bs"), number), settled->kd_bs);
    QCOMPARE(header(m_db, QStringLiteral("zvdate"), number), QStringLiteral("2026-12-15"));
    // The time depends on when the test runs, so it is just required to be filled.
    QVERIFY(!header(m_db, QStringLiteral("zvtime"), number).isEmpty());
    // khmc_jm is not part of the input: settling derives HDQX from the customer name, the initials
    // of its syllables hong, da, qi and xiu.
    const QList<std::pair<QString, QString>> texts = {
        {"szzh", "现金"},     {"khmc", "宏达汽修"}, {"khmc_jm", "HDQX"}, {"lxdh", "13800000000"},
        {"lxr", "张经理"},    {"fkfs", "现金"},     {"fkfs_bs", "1"},    {"fhfs", "自提"},
        {"fplx", "普通发票"}, {"ywy", "小李"},      {"zdy", "王芳"},     {"djbz", "下午取货"}};
    for (const auto &[column, expected] : texts)
        QCOMPARE(header(m_db, column, number), expected);
    // C_ysje, C_jkje and C_sfje all read 470 because the order was paid in full in one go, which
    // leaves 0 in C_sq. settlingAgain() has the cases where C_ysje and C_jkje part.
    const QList<std::pair<QString, double>> amounts = {
        {"C_xsje", 500}, {"C_jhje", 140}, {"C_kdje", 500}, {"C_ysf", 20},  {"C_ysf_kd", 20},
        {"C_yh", 50},    {"C_yh_kd", 50}, {"C_yhl", 0.9},  {"C_sl", 0.03}, {"fplx_sl", 0.03},
        {"C_ysje", 470}, {"C_jkje", 470}, {"C_sfje", 470}, {"C_sq", 0}};
    for (const auto &[column, expected] : amounts)
        QCOMPARE(headerMoney(m_db, column, number), expected);

    // The customer is recorded, the receipt booked.
    QCOMPARE(
        value(m_db, QStringLiteral("SELECT lxdh FROM Customer WHERE khmc = ?"), {customer.name})
            .toString(),
        customer.phone);
    // Expected in both rows: the money is booked at settlement even while the stock still waits
    // for the audit.
    QCOMPARE(balanceOf(m_db, QStringLiteral("现金")), 470.0);
}

// Returns have negative quantities and amounts, so posting them raises stock and lowers the
// account.
void TestSettlement::returnsAndQuotations()
{
    // A return of 2 pieces back to the shelf and 1 damaged piece, settled twice.
    const QString ret = QStringLiteral("XT-20261215-001");
    QVERIFY(addHeader(m_db, ret, QStringLiteral("1"), customer.name));
    QVERIFY(holdLock(m_db, m_g, ret));
    QVERIFY(addLine(m_db, m_g, ret, m_rows[0], -2, 100, QStringLiteral("0")) > 0);
    // With th_bs "2" the piece does not go back to the shelf; it is entered in StockBack instead.
    // That is why stock rises from 10 to 12 and not to 13.
    const qint64 damaged = addLine(m_db, m_g, ret, m_rows[0], -1, 100, QStringLiteral("2"));
    QVERIFY(damaged > 0);
    // The second pass repeats the settlement unchanged and must find the same figures: booked
    // again, stock would read 14 and the account −600.00.
    for (int i = 0; i < 2; ++i) {
        SettlementInput in = input(ret, QStringLiteral("现金"), -300);
        in.money.pjje = -300;
        SHOP_VERIFY_OK(sales_settle(m_db, m_g, in));
        QCOMPARE(stockOf(m_db, m_rows[0]), 12.0);
        // The query has no condition, so this also shows that the line with th_bs "0" got no entry
        // and that the second pass added none.
        QCOMPARE(
            rowsOf(m_db, QStringLiteral("SELECT glid, th_bs, sl, zvdate FROM StockBack")),
            QStringList{QStringLiteral("glid=%1|th_bs=2|sl=-1|zvdate=2026-12-15").arg(damaged)});
        QCOMPARE(balanceOf(m_db, QStringLiteral("现金")), -300.0);
    }

    // A quotation posts its lines and never touches stock, whatever the audit box says.
    const QString quote = QStringLiteral("BJ-20261215-001");
    QVERIFY(addHeader(m_db, quote, QStringLiteral("1"), customer.name));
    QVERIFY(holdLock(m_db, m_g, quote));
    QVERIFY(addLine(m_db, m_g, quote, m_rows[1], 5, 100) > 0);
    SettlementInput in = input(quote, QString(), 0);
    // With a sale this would leave the lines unposted. Here they still get kd_bs 1 and their
    // quantity in sl_s, while the header ends in state "2".
    in.auditFirst = true;
    SHOP_VERIFY_OK(sales_settle(m_db, m_g, in));
    QCOMPARE(stockOf(m_db, m_rows[1]), 20.0);
    QCOMPARE(
        rowsOf(m_db, QStringLiteral("SELECT kd_bs, sl_s FROM SalesList WHERE zvcode = ?"), {quote}),
        QStringList{QStringLiteral("kd_bs=1|sl_s=5")});
    QCOMPARE(header(m_db, QStringLiteral("kd_bs"), quote), QStringLiteral("2"));
}

// The rows differ in the document number alone, whose prefix stands for the kind: XS, YS and DB
// take stock and book money, BJ does neither.
void TestSettlement::stockEffectByKind_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<double>("stock");  // of the row holding 10, after 2 pieces are settled
    QTest::addColumn<double>("booked"); // on the cash account for 200 received
    QTest::newRow("sale") << "XS-20261215-009" << 8.0 << 200.0;
    QTest::newRow("pre-sale") << "YS-20261215-009" << 8.0 << 200.0;
    QTest::newRow("transfer out") << "DB-20261215-009" << 8.0 << 200.0;
    QTest::newRow("quotation") << "BJ-20261215-009" << 10.0 << 0.0;
}

// Settles one line of 2 pieces at 100.00 with 200.00 received, then voids the document.
void TestSettlement::stockEffectByKind()
{
    QFETCH(QString, number);
    QFETCH(double, stock);
    QFETCH(double, booked);
    QVERIFY(addHeader(m_db, number, QStringLiteral("1"), customer.name));
    QVERIFY(holdLock(m_db, m_g, number));
    QVERIFY(addLine(m_db, m_g, number, m_rows[0], 2, 100) > 0);
    SettlementInput in = input(number, QStringLiteral("现金"), 200);
    in.money.pjje = 200;
    SHOP_VERIFY_OK(sales_settle(m_db, m_g, in));
    QCOMPARE(stockOf(m_db, m_rows[0]), stock);
    QCOMPARE(balanceOf(m_db, QStringLiteral("现金")), booked);
    // Voided, each puts back what it took.
    SHOP_VERIFY_OK(DocumentModel::voidSalesDocument(m_db, m_g, number));
    // For the three kinds that took stock this is 8 + 2. For the quotation it is 10 + 0: giving
    // back the line's quantity without having taken it would end at 12.
    QCOMPARE(stockOf(m_db, m_rows[0]), 10.0);
}

// Follows a quotation through settling, editing, settling again and deleting a line, checking at
// several points that stock and account stay where they were.
void TestSettlement::quotationBooksNoMoneyAndMovesNoStock()
{
    const QString quote = QStringLiteral("BJ-20261215-002");
    QVERIFY(addHeader(m_db, quote, QStringLiteral("1"), customer.name));
    QVERIFY(holdLock(m_db, m_g, quote));
    const qint64 first = addLine(m_db, m_g, quote, m_rows[1], 5, 100);
    QVERIFY(first > 0);
    // An account and a receipt of 500.00 are given on purpose, so that a balance of 0 comes from
    // the kind of document and not from missing input.
    SettlementInput in = input(quote, QStringLiteral("现金"), 500);
    SHOP_VERIFY_OK(sales_settle(m_db, m_g, in));
    QCOMPARE(balanceOf(m_db, QStringLiteral("现金")), 0.0);
    QCOMPARE(stockOf(m_db, m_rows[1]), 20.0);
    QCOMPARE(header(m_db, QStringLiteral("bj_bs"), quote), QStringLiteral("0"));

    // Reopened: changing and deleting its lines moves no stock either.
    auto loaded = line_load(m_db, m_g, quote, first);
    SHOP_VERIFY_OK(loaded);
    QVERIFY(loaded->has_value());
    // Nothing was issued for this line although it is posted, so a later change has nothing to
    // give back.
    QCOMPARE((*loaded)->issued, 0.0);
    SalesLine changed = (*loaded)->line;
    // From 5 down to 2: on a sale this would return 3 pieces and the row would read 23.
    changed.sl = 2;
    SHOP_VERIFY_OK(sales_line_edit(m_db, m_g, quote, changed));
    QCOMPARE(stockOf(m_db, m_rows[1]), 20.0);

    // Its import state follows its lines at each settlement: wholly imported, then a new line.
    QVERIFY(
        sql::exec(m_db, QStringLiteral("UPDATE SalesList SET sl_r = sl WHERE zvcode = ?"), {quote})
            .ok());
    SHOP_VERIFY_OK(sales_settle(m_db, m_g, in));
    // The state in bj_bs is worked out from sl_r against sl: "0" after the first settlement, with
    // nothing imported, "2" now that each line is imported in full, and "1" below, where a new
    // line without imports joins an imported one.
    QCOMPARE(header(m_db, QStringLiteral("bj_bs"), quote), QStringLiteral("2"));
    const qint64 second = addLine(m_db, m_g, quote, m_rows[0], 1, 100);
    QVERIFY(second > 0);
    SHOP_VERIFY_OK(sales_settle(m_db, m_g, in));
    QCOMPARE(header(m_db, QStringLiteral("bj_bs"), quote), QStringLiteral("1"));
    // Deleting a settled line of a sale gives its quantity back; here that would make 11 out of
    // 10.
    SHOP_VERIFY_OK(sales_line_delete(m_db, m_g, quote, second));
    QCOMPARE(stockOf(m_db, m_rows[0]), 10.0);
    QCOMPARE(balanceOf(m_db, QStringLiteral("现金")), 0.0);
}

// Changes what happens to returned pieces after the return is posted: shelf, broken, shelf again,
// then voided. Stock follows at each edit, while the register in StockBack is written at
// settlement.
void TestSettlement::returnDisposalChangedAfterPosting()
{
    const QString ret = QStringLiteral("XT-20261215-002");
    QVERIFY(addHeader(m_db, ret, QStringLiteral("1"), customer.name));
    QVERIFY(holdLock(m_db, m_g, ret));
    const qint64 line = addLine(m_db, m_g, ret, m_rows[0], -2, 100, QStringLiteral("0"));
    QVERIFY(line > 0);
    // No money is involved, since the test is about stock and the register.
    SettlementInput in = input(ret, QString(), 0);
    in.money.pjje = -200;
    SHOP_VERIFY_OK(sales_settle(m_db, m_g, in));
    QCOMPARE(stockOf(m_db, m_rows[0]), 12.0);

    // The part turns out broken: it leaves the shelf again; settling again registers it once.
    auto loaded = line_load(m_db, m_g, ret, line);
    SHOP_VERIFY_OK(loaded);
    SalesLine edited = (*loaded)->line;
    // The quantity stays at −2 and just the disposal changes, so the edit has to take back the 2
    // pieces the settlement put on the shelf: 12 goes to 10 at once, before the next settlement.
    edited.th_bs = QStringLiteral("2");
    SHOP_VERIFY_OK(sales_line_edit(m_db, m_g, ret, edited));
    QCOMPARE(stockOf(m_db, m_rows[0]), 10.0);
    // Two passes, because the first one writes the register entry and the second must recognise it
    // instead of adding another.
    for (int i = 0; i < 2; ++i) {
        SHOP_VERIFY_OK(sales_settle(m_db, m_g, in));
        QCOMPARE(stockOf(m_db, m_rows[0]), 10.0);
        QCOMPARE(
            value(m_db, QStringLiteral("SELECT COUNT(*) FROM StockBack WHERE zvcode = ?"), {ret})
                .toInt(),
            1);
    }

    // Back to the shelf, then voided: stock ends where it began; the register keeps its row.
    edited.th_bs = QStringLiteral("0");
    SHOP_VERIFY_OK(sales_line_edit(m_db, m_g, ret, edited));
    QCOMPARE(stockOf(m_db, m_rows[0]), 12.0);
    SHOP_VERIFY_OK(DocumentModel::voidSalesDocument(m_db, m_g, ret));
    // Voiding takes the 2 pieces off the shelf again, 12 − 2. Had the line still been marked
    // broken, there would be nothing to take.
    QCOMPARE(stockOf(m_db, m_rows[0]), 10.0);
    QCOMPARE(value(m_db, QStringLiteral("SELECT COUNT(*) FROM StockBack WHERE zvcode = ?"), {ret})
                 .toInt(),
             1);
}

// cash and bank are the balances after both settlements. Between them the second settlement has to
// book the difference from the first, not its full receipt.
void TestSettlement::settlingAgain_data()
{
    QTest::addColumn<QString>("firstAccount");
    QTest::addColumn<double>("firstReceived");
    QTest::addColumn<double>("collected"); // raised on the document between the settlements
    QTest::addColumn<QString>("secondAccount");
    QTest::addColumn<double>("secondReceived");
    QTest::addColumn<double>("cash");
    QTest::addColumn<double>("bank");

    QTest::newRow("same account books once")
        << "现金" << 300.0 << 0.0 << "现金" << 300.0 << 300.0 << 0.0;
    // The account holds 300.00 already, so 150.00 is added. Booking the full second receipt would
    // give 750.00.
    QTest::newRow("same account, more received")
        << "现金" << 300.0 << 0.0 << "现金" << 450.0 << 450.0 << 0.0;
    // The first account gives back its 300.00 and the other one receives it.
    QTest::newRow("other account moves it")
        << "现金" << 300.0 << 0.0 << "银行" << 300.0 << 0.0 << 300.0;
    QTest::newRow("blank account books nothing")
        << "现金" << 300.0 << 0.0 << "" << 300.0 << 300.0 << 0.0;
    QTest::newRow("first blank, then an account")
        << "" << 300.0 << 0.0 << "现金" << 300.0 << 300.0 << 0.0;
    // The collection raises the header's total to 500.00 but is not a receipt of the settlement,
    // so the difference is still 300 − 300 = 0. Measured against the total, 200.00 would wrongly
    // leave the account.
    QTest::newRow("collection in between")
        << "现金" << 300.0 << 200.0 << "现金" << 300.0 << 300.0 << 0.0;
    // Just the settlement's own 300.00 changes accounts; the 200.00 collected stays out of it.
    QTest::newRow("collection, other account")
        << "现金" << 300.0 << 200.0 << "银行" << 300.0 << 0.0 << 300.0;
}

// Settles an order, raises its received amount if the row asks for it, reopens it and settles it
// again.
void TestSettlement::settlingAgain()
{
    QFETCH(QString, firstAccount);
    QFETCH(double, firstReceived);
    QFETCH(double, collected);
    QFETCH(QString, secondAccount);
    QFETCH(double, secondReceived);
    QFETCH(double, cash);
    QFETCH(double, bank);

    const QString number = makeOrder(m_db, m_g);
    QVERIFY(!number.isEmpty());
    SHOP_VERIFY_OK(sales_settle(m_db, m_g, input(number, firstAccount, firstReceived)));
    if (collected != 0) // a collection raises the amount received
        SHOP_VERIFY_OK(
            sql::exec(m_db, QStringLiteral("UPDATE Sales SET C_ysje = C_ysje + ? WHERE zvcode = ?"),
                      {collected, number}));
    // Read after the collection and before the second settlement, so that the comparison below
    // isolates the effect of settling again.
    const double debtBefore = headerMoney(m_db, QStringLiteral("C_sq"), number);

    // Opened again and settled again.
    DocumentModel model(m_db, m_g, DocumentKind::SalesOrder);
    auto opened = model.openOld(number, {});
    SHOP_VERIFY_OK(opened);
    QVERIFY(opened->has_value());
    // The memory keeps the receipt of the settlement, not the header's total: in the collection
    // rows C_ysje reads 500.00 by now, while this is still 300.00.
    QCOMPARE(model.memory().old_ysje, firstReceived);
    SHOP_VERIFY_OK(sales_settle(m_db, m_g, input(number, secondAccount, secondReceived)));
    SHOP_VERIFY_OK(model.release());

    QCOMPARE(balanceOf(m_db, QStringLiteral("现金")), cash);
    QCOMPARE(balanceOf(m_db, QStringLiteral("银行")), bank);
    // C_jkje holds the latest settlement's own receipt, C_ysje that receipt plus later
    // collections, for example 300 and 300 + 200. The second settlement must keep the collection
    // rather than overwrite it.
    QCOMPARE(headerMoney(m_db, QStringLiteral("C_jkje"), number), secondReceived);
    QCOMPARE(headerMoney(m_db, QStringLiteral("C_ysje"), number), secondReceived + collected);
    // The debt can be compared just when both receipts are equal; in the row with 450.00 it has to
    // change.
    if (secondReceived == firstReceived)
        QCOMPARE(headerMoney(m_db, QStringLiteral("C_sq"), number), debtBefore);
    // Stock moved once.
    QCOMPARE(stockOf(m_db, m_rows[0]), 7.0);
    // The order's 4 pieces left once, 20 − 4. Issued again at the second settlement, the row would
    // read 12.
    QCOMPARE(stockOf(m_db, m_rows[1]), 16.0);
}

// "fault" is a keyword that the test turns into a spoiled input or a broken table; "message" has
// to occur in the error.
void TestSettlement::refusedOrFailedSettlementChangesNothing_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message"); // part of the failure's text
    QTest::newRow("no payment method") << "fkfs"
                                       << "【付款方式】不能为空！";
    QTest::newRow("no invoice type") << "fplx"
                                     << "【发票类型】不能为空！";
    QTest::newRow("no customer") << "khmc"
                                 << "【客户名称】不能为空！";
    QTest::newRow("unknown account, after posting") << "account"
                                                    << "不存在";
    QTest::newRow("database error recording the customer") << "customer table"
                                                           << "";
    // The order is settled properly first. The failure then has to keep that posting and its
    // 300.00 on 现金, even though changing the account would have moved them.
    QTest::newRow("second settlement, unknown account") << "again"
                                                        << "不存在";
}

// Compares the tables before and after a settlement that must fail. Whatever it had written by
// then, stock, lines, header, money or customer, has to be rolled back.
void TestSettlement::refusedOrFailedSettlementChangesNothing()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);

    const QString number = makeOrder(m_db, m_g);
    QVERIFY(!number.isEmpty());
    if (fault == u"again")
        SHOP_VERIFY_OK(sales_settle(m_db, m_g, input(number, QStringLiteral("现金"), 300)));

    // Reads the tables anew at each call. Lines and headers are taken with all columns, so a
    // change in any of them shows; the ORDER BY keeps the comparison independent of the order in
    // which an engine returns rows.
    const auto snapshot = [&] {
        return QStringList{}
               << rowsOf(m_db, QStringLiteral("SELECT id, sl FROM Stock ORDER BY id"))
               << rowsOf(m_db, QStringLiteral("SELECT * FROM SalesList ORDER BY id"))
               << rowsOf(m_db, QStringLiteral("SELECT * FROM Sales ORDER BY id"))
               << rowsOf(m_db, QStringLiteral("SELECT mc, zmje FROM DataDictionary ORDER BY id"))
               << rowsOf(m_db, QStringLiteral("SELECT count(*) FROM MoneyJournal"))
               << rowsOf(m_db, QStringLiteral("SELECT khmc, lxdh FROM Customer ORDER BY id"));
    };
    // Taken after the first settlement of the "again" case, whose results belong to what must
    // stay.
    const QStringList before = snapshot();

    SettlementInput in = input(number, QStringLiteral("银行"), 200);
    // The invoice type is set to two spaces rather than cleared: a text of blanks must be refused
    // like an empty one. The last case hides a table instead of changing the input, so the error
    // comes from the database itself.
    if (fault == u"fkfs")
        in.fkfs.clear();
    else if (fault == u"fplx")
        in.fplx = QStringLiteral("  ");
    else if (fault == u"khmc")
        in.party.name.clear();
    else if (fault == u"account" || fault == u"again")
        in.szzh = QStringLiteral("不存在的帐户");
    else if (fault == u"customer table")
        SHOP_VERIFY_OK(
            sql::exec(m_db, QStringLiteral("ALTER TABLE Customer RENAME TO Customer_gone")));

    auto settled = sales_settle(m_db, m_g, in);
    // Restored before the checks, because a failing QVERIFY leaves the function at once and the
    // tests after it would miss the table. The closing snapshot reads Customer as well.
    if (fault == u"customer table")
        SHOP_VERIFY_OK(
            sql::exec(m_db, QStringLiteral("ALTER TABLE Customer_gone RENAME TO Customer")));
    QVERIFY(!settled.ok());
    QVERIFY2(settled.error().contains(message), qPrintable(settled.error()));
    QCOMPARE(snapshot(), before);
}

// Orders that touch the two stock rows in opposite order are where transactions could end up
// waiting for each other. Each settlement must still succeed, and no client may overwrite the
// quantity another has just written.
void TestSettlement::concurrentSettlementsLoseNoQuantity()
{
    // Several clients, each settling its own order on the same two stock rows at the same
    // moment, with their lines in different orders.
    constexpr int clients = 4;
    // Four clients with three orders each make 12 orders. Order i belongs to client i / 3, so
    // client 0 settles orders 0 to 2 and client 3 orders 9 to 11.
    constexpr int rounds = 3;
    QStringList numbers;
    for (int i = 0; i < clients * rounds; ++i) {
        // Each order is written and held by the client that settles it.
        const Globals g = client(QStringLiteral("token-%1").arg(i / rounds));
        // Written through the main connection but with the later client's Globals, so the lock
        // belongs to the token that the thread uses.
        const QString number = makeOrder(m_db, g);
        QVERIFY(!number.isEmpty());
        numbers << number;
    }
    // Reverse the stock rows of every other order's lines.
    for (int i = 1; i < numbers.size(); i += 2)
        SHOP_VERIFY_OK(
            sql::exec(m_db,
                      QStringLiteral("UPDATE SalesList SET glid_kc = CASE glid_kc WHEN %1 "
                                     "THEN %2 ELSE %1 END WHERE zvcode = ?")
                          .arg(m_rows[0])
                          .arg(m_rows[1]),
                      {numbers[i]}));

    const QString database = testdb::lastDatabaseName();
    // One place per client. The threads write to different elements and the main thread reads them
    // after the joins, so no mutex is needed.
    std::vector<QString> failures(clients);
    // Holds the clients back until all of them have connected; otherwise the first could be
    // finished before the last one starts.
    std::latch ready(clients);
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            const QString name = QStringLiteral("settling%1").arg(c);
            {
                // Each thread opens a connection under its own name, since Qt ties a database
                // connection to the thread that opened it. The block around it ends the life of db
                // before the connection is closed below; Qt expects no handle to be in use by
                // then.
                auto db = testdb::connect(database, name);
                Globals g = client(QStringLiteral("token-%1").arg(c));
                // Comes before the check of db on purpose: a client that failed to connect must
                // still arrive, or the others would wait at the latch forever.
                ready.arrive_and_wait();
                if (!db) {
                    failures[c] = db.error();
                } else {
                    // Stops at the client's first error, so the message reported is the one that
                    // started the trouble.
                    for (int r = 0; r < rounds && failures[c].isEmpty(); ++r) {
                        auto s = sales_settle(
                            *db, g, input(numbers[c * rounds + r], QStringLiteral("现金"), 10));
                        if (!s)
                            failures[c] = s.error();
                    }
                }
            }
            connection::close(name);
        });
    }
    // All threads are joined before the first check. QVERIFY2 may leave the function, and
    // destroying a thread that is still joinable would end the program.
    for (auto &t : threads)
        t.join();
    for (const QString &f : failures)
        QVERIFY2(f.isEmpty(), qPrintable(f));

    // Orders take 3 from row 0 and 4 from row 1, or the other way round.
    const int straight = (clients * rounds + 1) / 2;
    // With 12 orders, 6 are straight and 6 reversed. Row 0 ends at 10 − 18 − 24 = −32 and row 1 at
    // 20 − 24 − 18 = −22: settling does not stop at empty stock, and a lost update would show as a
    // higher figure.
    const int reversed = clients * rounds / 2;
    QCOMPARE(stockOf(m_db, m_rows[0]), 10.0 - 3 * straight - 4 * reversed);
    QCOMPARE(stockOf(m_db, m_rows[1]), 20.0 - 4 * straight - 3 * reversed);
    // 12 receipts of 10.00 on one account make 120.00, so the balance is tested for lost updates
    // in the same way as the stock.
    QCOMPARE(balanceOf(m_db, QStringLiteral("现金")), 10.0 * clients * rounds);
}

// Paid in full, a document owes exactly nothing, whatever binary leftovers the sum of its amounts
// carries (358 of 814 paid documents once read ±2.3e-13 outstanding, and so stayed in every list
// of open receivables).
void TestSettlement::paidDocumentsOweNothing()
{
    // A fixed seed gives the same 40 sets of amounts at each run, so a failure can be repeated.
    QRandomGenerator random(814);
    for (int i = 0; i < 40; ++i) {
        const QString number = makeOrder(m_db, m_g);
        QVERIFY(!number.isEmpty());
        SettlementInput in = input(number, QStringLiteral("现金"), 0);
        // Drawn as whole cents and divided by 100, from 0.01 to 999.99 since the upper bound is
        // excluded. Most such amounts have no exact binary form, which is what makes the sums
        // leave leftovers.
        in.money.pjje = random.bounded(1, 100000) / 100.0;
        in.money.yf_je = random.bounded(0, 5000) / 100.0;
        in.money.yh_je = random.bounded(0, 1000) / 100.0;
        in.money.paymentFlag = QStringLiteral("1");
        in.money.recompute(); // received: the whole receivable
        SHOP_VERIFY_OK(sales_settle(m_db, m_g, in));
    }
    // Makes sure that all 40 orders were posted; the next count would also be 0 if there were no
    // documents to look at.
    QCOMPARE(value(m_db, QStringLiteral("SELECT count(*) FROM Sales WHERE kd_bs = '4'")).toInt(),
             40);
    // The comparison in SQL has no tolerance, so even a leftover far below a cent would be
    // counted.
    QCOMPARE(value(m_db, QStringLiteral("SELECT count(*) FROM Sales WHERE C_sq <> 0")).toInt(), 0);
    auto debt = customer_debt(m_db, m_g, customer.name);
    SHOP_VERIFY_OK(debt);
    // The customer has settled documents, so a value must be there. A missing one turns into −1
    // and fails, instead of passing for a debt of 0.
    QCOMPARE(debt->value_or(-1), 0.0);
    // The line amounts are at cents too: 3 × 0.1 is 0.30, not 0.30000000000000004.
    QCOMPARE(value(m_db, QStringLiteral("SELECT count(*) FROM SalesList WHERE xsje <> ") +
                             dialect::round2Sql(engineOf(m_db), QStringLiteral("xsje")))
                 .toInt(),
             0);
}

// Amounts beyond the bounds of every number are refused before anything is written.
void TestSettlement::settlementBeyondTheBoundsIsRefused()
{
    const QString number = makeOrder(m_db, m_g);
    const QStringList before = rowsOf(m_db, QStringLiteral("SELECT * FROM Sales ORDER BY id"));
    // Infinity and both signs are tried, so a check of the upper bound alone would not do. The
    // order stays unsettled after each refusal and can serve for the next value.
    for (double freight : {qInf(), 1e10, -1e10}) {
        SettlementInput in = input(number, QStringLiteral("现金"), 0);
        // Just the freight is out of bounds; parts and receipt stay ordinary, so the refusal has
        // to come from looking at this field.
        in.money.yf_je = freight;
        const auto settled = sales_settle(m_db, m_g, in);
        QVERIFY(!settled.ok());
        QVERIFY2(settled.error().contains(dialect::outOfBoundsMessage()),
                 qPrintable(settled.error()));
    }
    // Compared once after all three attempts, which is enough because a change made by any of them
    // would still be there.
    QCOMPARE(rowsOf(m_db, QStringLiteral("SELECT * FROM Sales ORDER BY id")), before);
    QCOMPARE(stockOf(m_db, m_rows[0]), 10.0);
}

// Supplies main() and runs the class on both database engines, so SQL written in these tests has
// to be valid for both.
SHOP_DB_TEST_MAIN(TestSettlement)

#include "tst_settlement.moc"
