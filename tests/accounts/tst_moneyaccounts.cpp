/*
 * Checks the booking of money accounts on a real database, first through the functions that change
 * balances and then through the windows. Each test gets its own Driver from init, which rewrites
 * two accounts and a matching journal, so the tests can assert exact sums. They then change a
 * balance and compare the stored balance, the transfer list and the journal with each other. A
 * change that moves a balance without posting to the journal, or the reverse, fails in
 * balancesExplained.
 */
#include "../sales/SalesFixture.h"
#include "Driver.h"
#include "FooterGrid.h"
#include "MoneyAccounts.h"
#include "MoneyEdit.h"
#include "PinyinComboBox.h"
#include "Session.h"

#include <QTest>

using namespace salesfixture;

// The money accounts: opening balances changed relatively, transfers bounded by the giving
// account's balance, and every balance explained by its opening balance and its journal.
class TestMoneyAccounts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void openingBalanceMovesTheBookBalance();
    void transfers_data();
    void transfers();
    void transferThroughTheWindow();

private:
    double balance(const QString &account) const { return balanceOf(d->db(), account); }
    // Looks the account up by name alone, which is enough because init leaves one row for each
    // name. The accounts have to exist before this is called.
    qint64 accountId(const QString &account) const
    {
        return d->query(QStringLiteral("SELECT id FROM DataDictionary WHERE mc = ?"), {account})
            .toLongLong();
    }
    // Every account's book balance equals its opening balance plus what its journal posted.
    bool balancesExplained() const;

    // Created in init and dropped in cleanup. Qt Test runs both around each data row too, so no
    // row of transfers sees the balances another row left.
    std::unique_ptr<Driver> d;
};

void TestMoneyAccounts::init()
{
    d = std::make_unique<Driver>();
    QVERIFY2(d->ready(), qPrintable(d->setupError()));
    QVERIFY(d->login());
    // Rows already in the table would spoil the row count and the footer sum that
    // transferThroughTheWindow expects.
    QVERIFY(d->exec(QStringLiteral("DELETE FROM DataDictionary")));
    // The balances are written directly, so they must fit the journal rows below: 1000 + 1300 =
    // 2300 for 现金 and 0 + 500 = 500 for 银行. Changing one figure means changing the others.
    QVERIFY(d->exec(QStringLiteral("INSERT INTO DataDictionary (lb, mc, qcje, zmje, oper_zv) "
                                   "VALUES ('收支帐户', '现金', 1000, 2300, ?), "
                                   "('收支帐户', '银行', 0, 500, ?)"),
                    {d->globals().ShopCode, d->globals().ShopCode}));
    // What the journal would hold for these balances.
    QVERIFY(d->exec(QStringLiteral("INSERT INTO MoneyJournal (mc, je, zmje, bz, oper_zv) VALUES "
                                   "('现金', 1300, 2300, 'x', ?), ('银行', 500, 500, 'x', ?)"),
                    {d->globals().ShopCode, d->globals().ShopCode}));
}

void TestMoneyAccounts::cleanup()
{
    d.reset();
}

bool TestMoneyAccounts::balancesExplained() const
{
    // The accounts are named here one by one, so an account added in init is checked only once it
    // is added to this list.
    for (const QString &account : {QStringLiteral("现金"), QStringLiteral("银行")}) {
        const double opening =
            d->query(QStringLiteral("SELECT qcje FROM DataDictionary WHERE mc = ?"), {account})
                .toDouble();
        const double posted =
            d->query(QStringLiteral("SELECT COALESCE(SUM(je), 0) FROM MoneyJournal WHERE mc = ?"),
                     {account})
                .toDouble();
        // Both sides are rounded to whole cents, so the binary noise of adding doubles can't make
        // equal sums differ. For 现金 at the start, (1000 + 1300) * 100 and 2300 * 100 both give
        // 230000.
        if (qRound64((opening + posted) * 100) != qRound64(balance(account) * 100))
            return false;
    }
    return true;
}

void TestMoneyAccounts::openingBalanceMovesTheBookBalance()
{
    SHOP_VERIFY_OK(
        account_opening_change(d->db(), d->globals(), accountId(QStringLiteral("现金")), 1500));
    // The opening balance rises from 1000 to 1500, and the same difference of 500 is added to the
    // book balance: 2300 + 500 = 2800. The journal stays at 1300, so the account is still
    // explained.
    QCOMPARE(balance(QStringLiteral("现金")), 2800.0);
    QVERIFY(balancesExplained());
    // An amount this large is refused, and the refusal must leave the balance from the first
    // change as it was.
    QVERIFY(!account_opening_change(d->db(), d->globals(), accountId(QStringLiteral("现金")), 1e16)
                 .ok());
    QCOMPARE(balance(QStringLiteral("现金")), 2800.0);
}

void TestMoneyAccounts::transfers_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("refusal"); // "" passes

    QTest::newRow("the whole balance") << "银行"
                                       << "现金" << 500.0 << "";
    // Together with the row above this fixes the limit: 500.00 out of 500.00 passes, 500.01 does
    // not.
    QTest::newRow("one cent more") << "银行"
                                   << "现金" << 500.01 << transfernotice::overBalance();
    QTest::newRow("negative") << "现金"
                              << "银行" << -10.0 << transfernotice::negative();
    QTest::newRow("zero") << "现金"
                          << "银行" << 0.0 << transfernotice::zero();
    // The amount is well within the balance, so the only ground for refusal is that both names are
    // equal.
    QTest::newRow("same account") << "现金"
                                  << "现金" << 10.0 << transfernotice::same();
    QTest::newRow("no receiving account") << "现金"
                                          << "" << 10.0 << transfernotice::noTo();
}

void TestMoneyAccounts::transfers()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(double, amount);
    QFETCH(QString, refusal);
    AccountTransfer t{from, to, amount, QStringLiteral("2026-12-15"), QStringLiteral("备用金")};
    const Status done = account_transfer(d->db(), d->globals(), t);
    // A refused transfer must give exactly the expected text and leave no trace: both balances are
    // still those of init and no transfer is listed.
    if (!refusal.isEmpty()) {
        QCOMPARE(done.error(), refusal);
        QCOMPARE(balance(QStringLiteral("现金")), 2300.0);
        QCOMPARE(balance(QStringLiteral("银行")), 500.0);
        QCOMPARE(d->query(QStringLiteral("SELECT COUNT(*) FROM TransferList")).toInt(), 0);
        return;
    }
    SHOP_VERIFY_OK(done);
    QCOMPARE(balance(QStringLiteral("现金")), 2800.0);
    QCOMPARE(balance(QStringLiteral("银行")), 0.0);
    // The giving account comes first, then the receiving one. The list stands in parentheses
    // because the macro would otherwise split it at its commas.
    QCOMPARE(d->rows(QStringLiteral("SELECT szzh_c, szzh_r, je FROM TransferList")),
             (QList<QVariantList>{{QStringLiteral("银行"), QStringLiteral("现金"), 500.0}}));
    QVERIFY(balancesExplained());
}

void TestMoneyAccounts::transferThroughTheWindow()
{
    QVERIFY(d->open(QStringLiteral("ZW_E")));
    QVERIFY(d->window(QStringLiteral("TForm_zw_bank")));
    auto *g = d->find<FooterGrid>(QStringLiteral("GridEh"));
    QCOMPARE(g->rowCount(), 2);
    // The footer adds up both accounts, 2300 + 500.
    QCOMPARE(g->footerText(QStringLiteral("zmje")), QStringLiteral("2800.00"));
    g->setCurrentRow(0); // 现金
    QVERIFY(d->press(QStringLiteral("But_zz")));
    QVERIFY(d->window(QStringLiteral("TForm_zw_bank_zz")));
    d->find<PinyinComboBox>(QStringLiteral("szzh_r"))->setText(QStringLiteral("银行"));
    // One cent above the balance of 现金. The refusal leaves the window open, so the amount can be
    // typed again below.
    QVERIFY(d->type(QStringLiteral("je"), QStringLiteral("2300.01")));
    QVERIFY(d->press(QStringLiteral("But_zz")));
    QVERIFY(d->expectNotice(transfernotice::overBalance()));
    QVERIFY(d->type(QStringLiteral("je"), QStringLiteral("300")));
    QVERIFY(d->press(QStringLiteral("But_zz")));
    // Balances are read only after the transfer window has gone; 300 then moves 现金 from 2300 to
    // 2000 and 银行 from 500 to 800.
    QVERIFY(d->waitFor([this] { return !d->window(QStringLiteral("TForm_zw_bank_zz")); }));
    QCOMPARE(balance(QStringLiteral("现金")), 2000.0);
    QCOMPARE(balance(QStringLiteral("银行")), 800.0);
    // The list must show the new balance and still stand on the giving account, because the
    // history opened next belongs to the current row.
    QCOMPARE(g->value(g->currentRow(), QStringLiteral("mc")).toString(), QStringLiteral("现金"));
    QCOMPARE(g->value(g->currentRow(), QStringLiteral("zmje")).toDouble(), 2000.0);

    // The history of the giving account lists the transfer; the other account's lists none.
    QVERIFY(d->press(QStringLiteral("But_zzls")));
    QVERIFY(d->window(QStringLiteral("TForm_zw_bank_zzls")));
    QCOMPARE(d->find<FooterGrid>(QStringLiteral("GridEh"))->rowCount(), 1);
    QVERIFY(balancesExplained());
}

SHOP_DB_TEST_MAIN(TestMoneyAccounts)
#include "tst_moneyaccounts.moc"
