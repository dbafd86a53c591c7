/*
 * Checks the splitting of a payment in allocate_payment() by itself, then collects, pays and
 * undoes against a real database. The database is created once and reset before each test, which
 * then starts with 1000 in the cash account and two customers without a deposit. document() writes
 * open documents, selection() describes them as a window would show them, and owed() and
 * snapshot() read the effect back. Receivables and payables go through the same calls, told apart
 * by the MoneySide passed in. Refusals such as a changed selection come back as an outcome kind,
 * failures as an error.
 */
#include "../sales/SalesFixture.h"
#include "Collections.h"
#include "Dialect.h"

#include <QTest>

using namespace salesfixture;

// Collections from customers and payments to suppliers: the allocation of a payment over the
// documents, the deposit and the change, the money account and the history, and nothing half
// done.
class TestCollections : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void allocation_data();
    void allocation();
    void automaticOverTwoCustomers();
    void depositAndChange_data();
    void depositAndChange();
    void collectedMeanwhileWritesNothing();
    void failureChangesNothing();
    void payablesMirrorReceivables();
    void deletingAHistoryRowUndoesItsCollection();
    void moreDocumentsThanOneStatementBinds();

private:
    qint64 document(const QString &table, const QString &number, const QString &party, double due,
                    double paid = 0.0);
    double owed(const MoneySide &side, qint64 id) const;
    QStringList snapshot() const;
    CollectionInput selection(const MoneySide &side, const QList<qint64> &ids,
                              const QString &party) const;

    QSqlDatabase m_db;
    Globals m_g = client(QStringLiteral("token-a"));
};

// Creates the database once for the whole class, which is cheaper than one for each test; init()
// then brings it back to a known state.
void TestCollections::initTestCase()
{
    auto db = testdb::fresh(QStringLiteral("collections"));
    SHOP_VERIFY_OK(db);
    m_db = *db;
}

// Runs before each test and each data row. The expected account balances in this file count from
// the 1000 set here, and the expected deposits from 0 unless a test updates yck itself.
void TestCollections::init()
{
    SHOP_VERIFY_OK(testdb::reset(m_db));
    QVERIFY(addAccount(m_db, QStringLiteral("现金"), 1000));
    QVERIFY(sql::exec(m_db,
                      QStringLiteral("INSERT INTO Customer (khmc, khmc_jm, khdm, yck, oper_zv) "
                                     "VALUES ('宏达汽修', 'HDQX', 'K1', 0, ?), "
                                     "('远东物流', 'YDWL', 'K2', 0, ?)"),
                      {m_g.ShopCode, m_g.ShopCode})
                .ok());
}

// Writes an open sale or purchase of `due`, of which `paid` is already settled, and returns its
// id, or 0 after a warning if the insert fails. The two statements name different columns but take
// the same five values in the same order, so a change to one has to be made to the other.
qint64 TestCollections::document(const QString &table, const QString &number, const QString &party,
                                 double due, double paid)
{
    const bool sales = table == u"Sales";
    auto q = sql::exec(
        m_db,
        sales
            ? QStringLiteral("INSERT INTO Sales (zvcode, bs, kd_bs, zvdate, khmc, C_xsje, C_ysf, "
                             "C_yh, C_ysje, oper_zv) VALUES (?, '0', '4', '2026-12-01', ?, ?, 0, "
                             "0, ?, ?) RETURNING id")
            : QStringLiteral("INSERT INTO Storage (zvcode, bs, kd_bs, zvdate, gysmc, pjje, yf_je, "
                             "yh_je, yifuje, oper_zv) VALUES (?, '0', '4', '2026-12-01', ?, ?, 0, "
                             "0, ?, ?) RETURNING id"),
        {number, party, due, paid, m_g.ShopCode});
    if (!q || !q->next()) {
        qWarning("%s", q ? "no id" : qPrintable(q.error()));
        return 0;
    }
    return q->value(0).toLongLong();
}

// Table and column names come from the side, which lets one helper serve sales and purchases. They
// are joined into the text because SQL cannot bind names; the id is bound.
double TestCollections::owed(const MoneySide &side, qint64 id) const
{
    return value(m_db,
                 QStringLiteral("SELECT ") + side.owedColumn + QStringLiteral(" FROM ") +
                     side.headerTable + QStringLiteral(" WHERE id = ?"),
                 {id})
        .toDouble();
}

// Everything a collection may change, as text that can be compared. Documents appear with their
// ids, so one added between two snapshots makes them differ. The history and booking tables appear
// by number of rows, so a row that was added and deleted again leaves no trace.
QStringList TestCollections::snapshot() const
{
    return rowsOf(m_db, QStringLiteral("SELECT id, C_ysje FROM Sales ORDER BY id")) +
           rowsOf(m_db, QStringLiteral("SELECT id, yifuje FROM Storage ORDER BY id")) +
           rowsOf(m_db, QStringLiteral("SELECT khmc, yck FROM Customer ORDER BY id")) +
           rowsOf(m_db,
                  QStringLiteral("SELECT mc, zmje FROM DataDictionary WHERE lb = '收支帐户'")) +
           rowsOf(m_db, QStringLiteral("SELECT COUNT(*) FROM Sale_M_History")) +
           rowsOf(m_db, QStringLiteral("SELECT COUNT(*) FROM Storage_M_History")) +
           rowsOf(m_db, QStringLiteral("SELECT COUNT(*) FROM IncomeExpend"));
}

// The input as a window would send it: shownTotal is the sum outstanding at the moment of the
// call. A test gets an outdated selection by keeping the result while another collection goes
// through. Only one party is set; a test with two has to replace the list.
CollectionInput TestCollections::selection(const MoneySide &side, const QList<qint64> &ids,
                                           const QString &party) const
{
    CollectionInput in;
    in.ids = ids;
    for (qint64 id : ids) {
        in.numbers << value(m_db,
                            QStringLiteral("SELECT zvcode FROM ") + side.headerTable +
                                QStringLiteral(" WHERE id = ?"),
                            {id})
                          .toString();
        in.shownTotal += owed(side, id);
    }
    in.parties = {party};
    in.szzh = QStringLiteral("现金");
    in.fkfs = QStringLiteral("现金");
    in.jkrq = QStringLiteral("2026-12-15");
    in.skr = QStringLiteral("王芳");
    return in;
}

// Money goes to the documents in list order, each taking up to what it owes, and the discount adds
// to the payment: with 300 and 500 owed, 750 paid and 50 off cover the full 800.
void TestCollections::allocation_data()
{
    QTest::addColumn<QList<double>>("owed");
    QTest::addColumn<double>("bcfk");
    QTest::addColumn<double>("discount");
    QTest::addColumn<QList<double>>("credits"); // per document, 0 untouched
    QTest::addColumn<bool>("refused");

    using L = QList<double>;
    QTest::newRow("first paid, second in part")
        << L{300, 500} << 600.0 << 0.0 << L{300, 300} << false;
    QTest::newRow("less than the first share") << L{300, 500} << 100.0 << 0.0 << L{100, 0} << false;
    QTest::newRow("discount, rest covered") << L{300, 500} << 750.0 << 50.0 << L{300, 500} << false;
    QTest::newRow("discount, nothing paid") << L{300, 500} << 0.0 << 50.0 << L{50, 0} << false;
    QTest::newRow("nothing at all") << L{300, 500} << 0.0 << 0.0 << L{0, 0} << false;
    QTest::newRow("refund over returns")
        << L{-300, -500} << -600.0 << 0.0 << L{-300, -300} << false;
    // The return is credited in full with -100 and so frees money for the next document: 300 - 100
    // + 200 = 400.
    QTest::newRow("return inside a payment")
        << L{300, -100, 500} << 400.0 << 0.0 << L{300, -100, 200} << false;
    // Refunding 500 against a return of 300 credits no more than -300; the rest belongs to no
    // document.
    QTest::newRow("over-refund") << L{-300} << -500.0 << 0.0 << L{-300} << false;
    QTest::newRow("opposite signs") << L{300} << -100.0 << 0.0 << L{0} << true;
    // Binary fractions make 0.1 + 0.2 slightly more than 0.3, so a split worked out in doubles
    // could leave a remainder. Whole cents do not.
    QTest::newRow("cents") << L{0.1, 0.2} << 0.3 << 0.0 << L{0.1, 0.2} << false;
}

void TestCollections::allocation()
{
    QFETCH(QList<double>, owed);
    QFETCH(double, bcfk);
    QFETCH(double, discount);
    QFETCH(QList<double>, credits);
    QFETCH(bool, refused);
    QList<OwedDocument> documents;
    qint64 total = 0;
    for (int i = 0; i < owed.size(); ++i) {
        // Ids run from 1 in list order, so that a credit can be put back in its place below as id
        // - 1.
        documents.append({i + 1, owed.at(i)});
        total += dialect::toCents(owed.at(i));
    }
    auto a = allocate_payment(documents, bcfk, discount);
    // For a refused row the error text is the whole result; the expected credits in the data are
    // not looked at.
    if (refused) {
        QVERIFY(!a.ok());
        QCOMPARE(a.error(), collectnotice::oppositeSigns());
        return;
    }
    SHOP_VERIFY_OK(a);
    // Starts at zero for each document, because one that gets nothing need not appear among the
    // credits.
    QList<double> got(owed.size(), 0.0);
    qint64 sum = 0;
    for (const auto &[id, amount] : a->credits) {
        got[int(id) - 1] = amount;
        sum += dialect::toCents(amount);
    }
    QCOMPARE(got, credits);
    // The oracle: the credits add up; no outstanding amount grows or changes its sign.
    QCOMPARE(sum, a->fullCover ? total : dialect::toCents(bcfk) + dialect::toCents(discount));
    for (int i = 0; i < owed.size(); ++i) {
        const qint64 before = dialect::toCents(owed.at(i));
        const qint64 after = before - dialect::toCents(got.at(i));
        // Holds for returns as well, hence the absolute values: -500 may move to -200, but neither
        // to -600 nor past zero to 100.
        QVERIFY(std::llabs(after) <= std::llabs(before));
        QVERIFY(after == 0 || (after > 0) == (before > 0));
    }
}

// An automatic collection clears the whole selection and may span several customers. The sale
// still owes 300 - 100 = 200 and the return -50, so 150 reaches the account.
void TestCollections::automaticOverTwoCustomers()
{
    const qint64 a = document(QStringLiteral("Sales"), QStringLiteral("XS-1"),
                              QStringLiteral("宏达汽修"), 300, 100);
    const qint64 b =
        document(QStringLiteral("Sales"), QStringLiteral("XT-1"), QStringLiteral("远东物流"), -50);
    const qint64 quote =
        document(QStringLiteral("Sales"), QStringLiteral("BJ-1"), QStringLiteral("远东物流"), 80);
    // The quotation's id is passed in on purpose. selection() therefore adds its 80 to the shown
    // total, 230 in all, which has to be corrected below or the total would not match the 150 that
    // can be collected.
    CollectionInput in = selection(receivables(), {a, b, quote}, QString());
    in.parties = {QStringLiteral("宏达汽修"), QStringLiteral("远东物流")};
    in.shownTotal = 150; // the quotation was never listed
    auto r = collect_automatically(m_db, m_g, receivables(), in);
    SHOP_VERIFY_OK(r);
    QCOMPARE(r->kind, CollectionOutcome::Kind::Done);
    QCOMPARE(owed(receivables(), a), 0.0);
    QCOMPARE(owed(receivables(), b), 0.0);
    QCOMPARE(owed(receivables(), quote), 80.0);
    QCOMPARE(balanceOf(m_db, QStringLiteral("现金")), 1150.0);
    // One history row stands for the whole collection, with the numbers and customers as they were
    // passed in; that is why BJ-1 appears although nothing was credited to it.
    QCOMPARE(rowsOf(m_db, QStringLiteral("SELECT zvcode, khmc, C_bcjk_hj AS amount FROM "
                                         "Sale_M_History")),
             QStringList{"zvcode=XS-1,XT-1,BJ-1|khmc=宏达汽修,远东物流|amount=150"});
}

// Whatever is handed over or held as a deposit, the account rises by the 800 due and no more. An
// excess is either added to the deposit, 20 + 100 = 120, or given back as change.
void TestCollections::depositAndChange_data()
{
    QTest::addColumn<double>("deposit");
    QTest::addColumn<bool>("useDeposit");
    QTest::addColumn<double>("bcfk");
    QTest::addColumn<bool>("keepExcess");
    QTest::addColumn<double>("depositAfter");
    QTest::addColumn<double>("cash"); // account after, from 1000
    QTest::addColumn<bool>("refused");

    // Due: 300 + 500 = 800.
    QTest::newRow("exact, no deposit") << 0.0 << false << 800.0 << false << 0.0 << 1800.0 << false;
    QTest::newRow("overpaid, kept") << 20.0 << false << 900.0 << true << 120.0 << 1800.0 << false;
    QTest::newRow("overpaid, change") << 20.0 << false << 900.0 << false << 20.0 << 1800.0 << false;
    QTest::newRow("deposit exactly due")
        << 800.0 << true << 800.0 << false << 0.0 << 1800.0 << false;
    // Using the deposit takes the 800 due from it and leaves 200 when the excess is kept.
    QTest::newRow("deposit above due, kept")
        << 1000.0 << true << 800.0 << true << 200.0 << 1800.0 << false;
    // Without keepExcess the remaining 200 is paid out too, so the deposit ends at 0 and not at
    // 200.
    QTest::newRow("deposit above due, change")
        << 1000.0 << true << 800.0 << false << 0.0 << 1800.0 << false;
    QTest::newRow("deposit short") << 500.0 << true << 800.0 << false << 500.0 << 1000.0 << true;
}

void TestCollections::depositAndChange()
{
    QFETCH(double, deposit);
    QFETCH(bool, useDeposit);
    QFETCH(double, bcfk);
    QFETCH(bool, keepExcess);
    QFETCH(double, depositAfter);
    QFETCH(double, cash);
    QFETCH(bool, refused);
    const QString name = QStringLiteral("宏达汽修");
    QVERIFY(sql::exec(m_db, QStringLiteral("UPDATE Customer SET yck = ? WHERE khmc = ?"),
                      {deposit, name})
                .ok());
    const qint64 a = document(QStringLiteral("Sales"), QStringLiteral("XS-1"), name, 300);
    const qint64 b = document(QStringLiteral("Sales"), QStringLiteral("XS-2"), name, 500);
    ManualInput in;
    // Fills only the base part of the input; bcfk, useDeposit and the other fields of ManualInput
    // keep their defaults until they are set below.
    static_cast<CollectionInput &>(in) = selection(receivables(), {a, b}, name);
    in.bcfk = bcfk;
    in.useDeposit = useDeposit;
    in.keepExcess = keepExcess;
    // Taken after the deposit and the documents are in place, so that the refused row is compared
    // with the state just before the call.
    const QStringList before = snapshot();
    auto r = collect_manually(m_db, m_g, receivables(), in);
    SHOP_VERIFY_OK(r);
    // A deposit that is too small is reported in the outcome's kind while the call itself
    // succeeds, which is why the check for an error comes before this branch.
    if (refused) {
        QCOMPARE(r->kind, CollectionOutcome::Kind::DepositShort);
        QCOMPARE(snapshot(), before);
        return;
    }
    QCOMPARE(r->kind, CollectionOutcome::Kind::Done);
    QCOMPARE(owed(receivables(), a) + owed(receivables(), b), 0.0);
    QCOMPARE(
        value(m_db, QStringLiteral("SELECT yck FROM Customer WHERE khmc = ?"), {name}).toDouble(),
        depositAfter);
    QCOMPARE(balanceOf(m_db, QStringLiteral("现金")), cash);
    // The history records the 800 credited, also in the rows where 900 was handed over.
    QCOMPARE(value(m_db, QStringLiteral("SELECT C_bcjk_hj FROM Sale_M_History")).toDouble(), 800.0);
}

// An outdated selection has to be turned down by both ways of collecting. The shown total is what
// gives it away: it still says 800 while the documents now owe 390.
void TestCollections::collectedMeanwhileWritesNothing()
{
    const QString name = QStringLiteral("宏达汽修");
    const qint64 a = document(QStringLiteral("Sales"), QStringLiteral("XS-1"), name, 300);
    const qint64 b = document(QStringLiteral("Sales"), QStringLiteral("XS-2"), name, 500);
    // Two computers show the same selection; the first collects 400 with a discount of 10.
    ManualInput first;
    static_cast<CollectionInput &>(first) = selection(receivables(), {a, b}, name);
    first.bcfk = 400;
    first.discount = 10;
    // Copied before the first collection runs, so it keeps the old total of 800; calling
    // selection() again afterwards would read the new amounts and hide the conflict.
    ManualInput second = first;
    SHOP_VERIFY_OK(collect_manually(m_db, m_g, receivables(), first));
    const QStringList after = snapshot();
    const Globals other = client(QStringLiteral("token-b"), QStringLiteral("A02"));
    auto late = collect_manually(m_db, other, receivables(), second);
    SHOP_VERIFY_OK(late);
    QCOMPARE(late->kind, CollectionOutcome::Kind::Changed);
    // Only the CollectionInput part counts here; the amount and discount of the manual input play
    // no role in an automatic collection.
    auto automatic = collect_automatically(m_db, other, receivables(), second);
    SHOP_VERIFY_OK(automatic);
    QCOMPARE(automatic->kind, CollectionOutcome::Kind::Changed);
    QCOMPARE(snapshot(), after);
    // Credited once: 300 in full (with the discount), 110 of the second; booked once.
    QCOMPARE(owed(receivables(), a), 0.0);
    // 400 paid and 10 off give 410 to credit: 300 for the first document and 110 for the second,
    // which leaves 500 - 110 = 390.
    QCOMPARE(owed(receivables(), b), 390.0);
    // The account takes the 400 received. The discount of 10 never passes through it and is booked
    // as an expense instead, as the next check shows.
    QCOMPARE(balanceOf(m_db, QStringLiteral("现金")), 1400.0);
    QCOMPARE(rowsOf(m_db, QStringLiteral("SELECT lb, zt, xmmc, zcje FROM IncomeExpend")),
             QStringList{"lb=支出|zt=√|xmmc=宏达汽修(优惠)|zcje=10"});
}

void TestCollections::failureChangesNothing()
{
    const QString name = QStringLiteral("宏达汽修");
    QVERIFY(sql::exec(m_db, QStringLiteral("UPDATE Customer SET yck = 100 WHERE khmc = ?"), {name})
                .ok());
    const qint64 a = document(QStringLiteral("Sales"), QStringLiteral("XS-1"), name, 300);
    const qint64 b =
        document(QStringLiteral("Sales"), QStringLiteral("XS-2"), QStringLiteral("远东物流"), 50);
    // Taken once for three attempts; each of them must leave the database exactly like this.
    const QStringList before = snapshot();
    // An account that does not exist fails the booking half-way: nothing stays.
    ManualInput in;
    static_cast<CollectionInput &>(in) = selection(receivables(), {a}, name);
    // Amount, discount and kept excess are all set so that the collection has documents, a deposit
    // and a discount to write, and any of these left behind by the failure would show in the
    // snapshot.
    in.bcfk = 400;
    in.discount = 5;
    in.keepExcess = true;
    in.szzh = QStringLiteral("不存在的帐户");
    QVERIFY(!collect_manually(m_db, m_g, receivables(), in).ok());
    QVERIFY(!collect_automatically(m_db, m_g, receivables(), in).ok());
    QCOMPARE(snapshot(), before);
    // Documents of two customers are refused for a manual collection.
    ManualInput mixed;
    // The party list names one customer only, yet the second document belongs to another, so the
    // refusal has to come from the documents themselves. The 350 is exactly what both owe and
    // gives no other ground for it.
    static_cast<CollectionInput &>(mixed) = selection(receivables(), {a, b}, name);
    mixed.bcfk = 350;
    auto refused = collect_manually(m_db, m_g, receivables(), mixed);
    QVERIFY(!refused.ok());
    QCOMPARE(refused.error(), collectnotice::mixedParties(receivables()));
    QCOMPARE(snapshot(), before);
}

// The same calls on the supplier side with the signs turned round: the account falls, and a
// discount received counts as income where one granted to a customer is an expense.
void TestCollections::payablesMirrorReceivables()
{
    const QString supplier = QStringLiteral("华南配件");
    const qint64 a = document(QStringLiteral("Storage"), QStringLiteral("RK-1"), supplier, 100);
    const qint64 b = document(QStringLiteral("Storage"), QStringLiteral("RK-2"), supplier, 250);
    const qint64 order = document(QStringLiteral("Storage"), QStringLiteral("DH-1"), supplier, 70);
    QCOMPARE(owed(payables(), a), 100.0);

    // A discount of 50 and a payment covering the rest: every document paid, income of 50.
    ManualInput in;
    static_cast<CollectionInput &>(in) = selection(payables(), {a, b}, supplier);
    in.discount = 50;
    in.bcfk = 400; // more than the 300 due: the account moves by the due amount only
    auto r = collect_manually(m_db, m_g, payables(), in);
    SHOP_VERIFY_OK(r);
    QCOMPARE(r->kind, CollectionOutcome::Kind::Done);
    QCOMPARE(owed(payables(), a), 0.0);
    QCOMPARE(owed(payables(), b), 0.0);
    // Of the 350 owed, 50 is discount, so 1000 - 300 = 700 remains, although 400 was entered.
    QCOMPARE(balanceOf(m_db, QStringLiteral("现金")), 700.0);
    QCOMPARE(rowsOf(m_db, QStringLiteral("SELECT lb, xmmc, srje FROM IncomeExpend")),
             QStringList{"lb=收入|xmmc=华南配件(优惠)|srje=50"});
    QCOMPARE(value(m_db, QStringLiteral("SELECT C_bcjk_hj FROM Storage_M_History")).toDouble(),
             300.0);

    // Purchase orders carry no payables.
    CollectionInput orders = selection(payables(), {order}, supplier);
    auto none = collect_automatically(m_db, m_g, payables(), orders);
    SHOP_VERIFY_OK(none);
    QCOMPARE(none->kind, CollectionOutcome::Kind::Changed);
    QCOMPARE(owed(payables(), order), 70.0);
}

// Collects from a customer, pays a supplier, then deletes both history rows, the later one first,
// comparing with the snapshot taken before each step.
void TestCollections::deletingAHistoryRowUndoesItsCollection()
{
    const QString name = QStringLiteral("宏达汽修");
    QVERIFY(sql::exec(m_db, QStringLiteral("UPDATE Customer SET yck = 1000 WHERE khmc = ?"), {name})
                .ok());
    const qint64 a = document(QStringLiteral("Sales"), QStringLiteral("XS-1"), name, 300);
    const qint64 b = document(QStringLiteral("Sales"), QStringLiteral("XS-2"), name, 500);
    const QStringList before = snapshot();

    // Paid from the deposit with a discount of 20, the excess of the deposit kept.
    ManualInput in;
    static_cast<CollectionInput &>(in) = selection(receivables(), {a, b}, name);
    // The deposit of 1000 pays 780 and the discount covers the other 20 of the 800 due, which
    // leaves 220 in the deposit and 1780 in the account.
    in.discount = 20;
    in.bcfk = 780;
    in.useDeposit = true;
    in.keepExcess = true;
    SHOP_VERIFY_OK(collect_manually(m_db, m_g, receivables(), in));
    QCOMPARE(
        value(m_db, QStringLiteral("SELECT yck FROM Customer WHERE khmc = ?"), {name}).toDouble(),
        220.0);
    QCOMPARE(balanceOf(m_db, QStringLiteral("现金")), 1780.0);
    // And an automatic payment of a supplier.
    const qint64 r = document(QStringLiteral("Storage"), QStringLiteral("RK-1"),
                              QStringLiteral("华南配件"), 100);
    // A second reference point, since the supplier's document and the first collection are already
    // in it; undoing the payment has to lead back here and not to `before`.
    const QStringList beforePayment = snapshot();
    SHOP_VERIFY_OK(collect_automatically(m_db, m_g, payables(),
                                         selection(payables(), {r}, QStringLiteral("华南配件"))));

    // Deleting the rows gives everything back exactly: documents, accounts, deposit, discount.
    const qint64 payment =
        value(m_db, QStringLiteral("SELECT id FROM Storage_M_History")).toLongLong();
    auto undonePayment = collection_delete(m_db, m_g, payables(), payment);
    SHOP_VERIFY_OK(undonePayment);
    // The flag tells whether the amounts were given back: true here, false for the row without a
    // record at the end of this test. A missing row is an error instead.
    QVERIFY(*undonePayment);
    QCOMPARE(snapshot(), beforePayment);
    const qint64 row = value(m_db, QStringLiteral("SELECT id FROM Sale_M_History")).toLongLong();
    auto undone = collection_delete(m_db, m_g, receivables(), row);
    SHOP_VERIFY_OK(undone);
    QVERIFY(*undone);
    // The supplier's document was created after `before` was taken and would make the snapshots
    // differ, so it goes before the comparison.
    SHOP_VERIFY_OK(sql::exec(m_db, QStringLiteral("DELETE FROM Storage WHERE id = ?"), {r}));
    QCOMPARE(snapshot(), before);
    // Deleted once only.
    QVERIFY(!collection_delete(m_db, m_g, receivables(), row).ok());

    // A row written before collections kept their record is only deleted.
    SHOP_VERIFY_OK(sql::exec(m_db,
                             QStringLiteral("INSERT INTO Sale_M_History (zvcode, khmc, C_bcjk_hj, "
                                            "szzh, oper_zv) VALUES ('XS-1', ?, 300, '现金', ?)"),
                             {name, m_g.ShopCode}));
    // The earlier history row has been deleted, so this query can only find the one just inserted.
    const qint64 old = value(m_db, QStringLiteral("SELECT id FROM Sale_M_History")).toLongLong();
    auto plain = collection_delete(m_db, m_g, receivables(), old);
    SHOP_VERIFY_OK(plain);
    QVERIFY(!*plain);
    // Just the row is gone: its 300 is taken neither from the account nor from document XS-1,
    // which still owes its full amount.
    QCOMPARE(snapshot(), before);
}

void TestCollections::moreDocumentsThanOneStatementBinds()
{
    // 4,500 open documents of one customer, paid a little more than half of what they owe:
    // the statements take the ids in batches, and every cent lands once.
    const QString name = QStringLiteral("宏达汽修");
    // Has to be even: the counts below expect n / 2 documents paid in full, one in part and n / 2
    // - 1 untouched.
    const int n = 4500;
    // One statement creates all the rows. The amounts vary so that a credit given to the wrong
    // document shows up: number 5 gets 10 + 5 + 0.02 = 15.02. Dividing by 100.0 matters, as
    // whole-number division would drop the cents.
    SHOP_VERIFY_OK(sql::exec(
        m_db,
        QStringLiteral("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < "
                       "%1) INSERT INTO Sales (zvcode, bs, kd_bs, zvdate, khmc, C_xsje, C_ysf, "
                       "C_yh, C_ysje, oper_zv) SELECT 'XS-' || i, '0', '4', '2026-12-01', ?, "
                       "10 + (i % 7) + (i % 3) / 100.0, 0, 0, 0, ? FROM k")
            .arg(n),
        {name, m_g.ShopCode}));
    const QStringList before = snapshot();
    // Read in id order, since the payment is spread in the order of in.ids and the half summed
    // below must be the half that gets paid.
    auto q = sql::exec(m_db, QStringLiteral("SELECT id, zvcode, C_sq FROM Sales ORDER BY id"));
    SHOP_VERIFY_OK(q);
    ManualInput in;
    // Sums are kept in whole cents; adding thousands of doubles could drift away from the exact
    // total that the collection compares.
    qint64 totalCents = 0, halfCents = 0;
    while (q->next()) {
        in.ids << q->value(0).toLongLong();
        in.numbers << q->value(1).toString();
        totalCents += dialect::toCents(q->value(2).toDouble());
        // The current id is already in the list, so this takes in exactly the first n / 2
        // documents.
        if (in.ids.size() <= n / 2)
            halfCents += dialect::toCents(q->value(2).toDouble());
    }
    QCOMPARE(in.ids.size(), n);
    in.parties = {name};
    in.shownTotal = double(totalCents) / 100.0;
    in.szzh = QStringLiteral("现金");
    in.jkrq = QStringLiteral("2026-12-15");
    // The smallest document is 10.00, so the extra 3.33 can never settle the next one and leaves
    // exactly one paid in part.
    in.bcfk = double(halfCents + 333) / 100.0; // half the documents and 3.33 of the next
    auto done = collect_manually(m_db, m_g, receivables(), in);
    SHOP_VERIFY_OK(done);
    QCOMPARE(dialect::toCents(done->credited), halfCents + 333);
    QCOMPARE(balanceOf(m_db, QStringLiteral("现金")), 1000.0 + double(halfCents + 333) / 100.0);
    const auto countWhere = [&](const QString &condition) {
        return value(m_db, QStringLiteral("SELECT COUNT(*) FROM Sales WHERE ") + condition).toInt();
    };
    QCOMPARE(countWhere(QStringLiteral("C_ysje = 0")), n / 2 - 1);
    // C_sq is compared within half a cent, so that a tiny rounding remainder still counts as paid.
    QCOMPARE(countWhere(QStringLiteral("ABS(C_sq) < 0.005")), n / 2);
    QCOMPARE(countWhere(QStringLiteral("C_ysje = 3.33")), 1);
    // The counts alone would miss an amount credited twice within a batch; the sum shows that the
    // money landed once.
    QCOMPARE(
        dialect::toCents(value(m_db, QStringLiteral("SELECT SUM(C_ysje) FROM Sales")).toDouble()),
        halfCents + 333);

    const qint64 row = value(m_db, QStringLiteral("SELECT id FROM Sale_M_History")).toLongLong();
    // The undoing has to cope with as many documents as the collection did, and the snapshot
    // compares each of them by its id.
    auto undone = collection_delete(m_db, m_g, receivables(), row);
    SHOP_VERIFY_OK(undone);
    QVERIFY(*undone);
    QCOMPARE(snapshot(), before);
}

SHOP_DB_TEST_MAIN(TestCollections)
#include "tst_collections.moc"
