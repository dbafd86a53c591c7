/*
 * Checks what income and expense entries do to a cash account that init() sets to 1000. Most tests
 * call the save, audit and delete functions directly on the Driver's database; the last one takes
 * the same path through the register and audit windows. An entry is saved, audited and possibly
 * cancelled again, and cash() is read between the steps to see whether the money moved.
 */
#include "../sales/SalesFixture.h"
#include "Driver.h"
#include "FooterGrid.h"
#include "IncomeExpense.h"
#include "MoneyEdit.h"
#include "PinyinComboBox.h"
#include "Session.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

using namespace salesfixture;

// The income and expense register: entries move their account only while audited, once, and
// an audited entry is left alone until its audit is cancelled.
class TestIncomeExpense : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void auditAndCancel_data();
    void auditAndCancel();
    void auditedOnceFromTwoComputers();
    void auditedEntriesAreLeftAlone();
    void registerAndAuditThroughTheWindows();

private:
    double cash() const { return balanceOf(d->db(), QStringLiteral("现金帐户")); }
    // Builds an entry in memory only; nothing is stored until it is passed to
    // income_expense_save().
    IncomeExpenseEntry entry(bool income, double amount, const QString &account) const;

    std::unique_ptr<Driver> d;
};

// The dictionary is emptied before the account and the item are added, since both are kept in it.
// The item 房租 is the one used by the entries of these tests.
void TestIncomeExpense::init()
{
    d = std::make_unique<Driver>();
    QVERIFY2(d->ready(), qPrintable(d->setupError()));
    QVERIFY(d->login());
    QVERIFY(d->exec(QStringLiteral("DELETE FROM DataDictionary")));
    QVERIFY(addAccount(d->db(), QStringLiteral("现金帐户"), 1000));
    QVERIFY(d->exec(QStringLiteral("INSERT INTO DataDictionary (lb, mc, oper_zv) VALUES "
                                   "('收支项目', '房租', ?)"),
                    {d->globals().ShopCode}));
}

void TestIncomeExpense::cleanup()
{
    d.reset();
}

// The amount is given without a sign; income decides the direction. The id is left unset, which
// makes a save create a new entry.
IncomeExpenseEntry TestIncomeExpense::entry(bool income, double amount,
                                            const QString &account) const
{
    IncomeExpenseEntry e;
    e.income = income;
    e.xmmc = QStringLiteral("房租");
    e.amount = amount;
    e.rq = QStringLiteral("2026-12-15");
    e.szzh = account;
    return e;
}

// Each row audits an amount of 200: an expense gives 1000 - 200 = 800, an income 1000 + 200 =
// 1200, and an entry without an account leaves the cash at 1000.
void TestIncomeExpense::auditAndCancel_data()
{
    QTest::addColumn<bool>("income");
    QTest::addColumn<QString>("account");
    QTest::addColumn<double>("audited"); // the cash account after the audit
    QTest::newRow("expense") << false << "现金帐户" << 800.0;
    QTest::newRow("income") << true << "现金帐户" << 1200.0;
    QTest::newRow("no account") << false << "" << 1000.0;
}

void TestIncomeExpense::auditAndCancel()
{
    QFETCH(bool, income);
    QFETCH(QString, account);
    QFETCH(double, audited);
    auto id = income_expense_save(d->db(), d->globals(), entry(income, 200, account));
    // The result holds either a value or an error, so it is checked before *id is used.
    SHOP_VERIFY_OK(id);
    QCOMPARE(cash(), 1000.0); // nothing moves before the audit
    // The last argument audits when true and cancels when false. The value returned tells whether
    // this call changed the entry.
    auto done = income_expense_audit(d->db(), d->globals(), *id, true);
    SHOP_VERIFY_OK(done);
    QVERIFY(*done);
    QCOMPARE(cash(), audited);
    done = income_expense_audit(d->db(), d->globals(), *id, false);
    SHOP_VERIFY_OK(done);
    QVERIFY(*done);
    QCOMPARE(cash(), 1000.0);
}

// A second client audits an entry that is already audited. That is no error, but it returns false
// and moves nothing: the cash is 800, where a double booking would give 600.
void TestIncomeExpense::auditedOnceFromTwoComputers()
{
    auto id =
        income_expense_save(d->db(), d->globals(), entry(false, 200, QStringLiteral("现金帐户")));
    SHOP_VERIFY_OK(id);
    const Globals other = client(QStringLiteral("token-b"), QStringLiteral("A02"));
    auto first = income_expense_audit(d->db(), d->globals(), *id, true);
    auto second = income_expense_audit(d->db(), other, *id, true);
    SHOP_VERIFY_OK(first);
    SHOP_VERIFY_OK(second);
    QVERIFY(*first);
    QVERIFY(!*second);
    QCOMPARE(cash(), 800.0);
}

void TestIncomeExpense::auditedEntriesAreLeftAlone()
{
    IncomeExpenseEntry e = entry(false, 200, QStringLiteral("现金帐户"));
    // An empty entry lacks an amount as well, so this also fixes that the missing item is reported
    // first.
    QCOMPARE(income_expense_save(d->db(), d->globals(), {}).error(), incomenotice::noItem());
    // Not zero as a double, yet it must be refused as a zero amount.
    e.amount = 0.001;
    QCOMPARE(income_expense_save(d->db(), d->globals(), e).error(), incomenotice::zeroAmount());
    e.amount = 200;
    auto id = income_expense_save(d->db(), d->globals(), e);
    SHOP_VERIFY_OK(id);
    SHOP_VERIFY_OK(income_expense_audit(d->db(), d->globals(), *id, true));
    // With the id set, saving changes the stored entry instead of adding one.
    e.id = *id;
    e.amount = 500;
    QCOMPARE(income_expense_save(d->db(), d->globals(), e).error(), incomenotice::audited());
    QCOMPARE(income_expense_delete(d->db(), d->globals(), *id).error(), incomenotice::audited());
    // Still 1000 - 200: neither the refused change to 500 nor the refused deletion has touched the
    // account.
    QCOMPARE(cash(), 800.0);
    // Cancelled, it may be changed and deleted; the balance stays as it was before the audit.
    SHOP_VERIFY_OK(income_expense_audit(d->db(), d->globals(), *id, false));
    // The entry now stands at 500 but is unaudited, so saving and deleting it leave the balance at
    // 1000.
    SHOP_VERIFY_OK(income_expense_save(d->db(), d->globals(), e));
    SHOP_VERIFY_OK(income_expense_delete(d->db(), d->globals(), *id));
    QCOMPARE(cash(), 1000.0);
}

void TestIncomeExpense::registerAndAuditThroughTheWindows()
{
    QVERIFY(d->open(QStringLiteral("ZW_D_1")));
    QVERIFY(d->window(QStringLiteral("TForm_zw_szdj")));
    QVERIFY(d->press(QStringLiteral("But_add")));
    QVERIFY(d->window(QStringLiteral("TForm_zw_szdj_ae")));
    // Saving the empty form must be refused and leave the dialog open, as the fields are filled in
    // right after.
    QVERIFY(d->press(QStringLiteral("But_save")));
    QVERIFY(d->expectNotice(incomenotice::noItem()));
    d->find<PinyinComboBox>(QStringLiteral("xmmc"))->setText(QStringLiteral("房租"));
    QVERIFY(d->type(QStringLiteral("je"), QStringLiteral("200")));
    d->find<PinyinComboBox>(QStringLiteral("szzh"))->setText(QStringLiteral("现金帐户"));
    QVERIFY(d->press(QStringLiteral("But_save")));
    // A new entry keeps the dialog open for the next one.
    QVERIFY(d->window(QStringLiteral("TForm_zw_szdj_ae")));
    QVERIFY(d->key(QStringLiteral("TForm_zw_szdj_ae"), Qt::Key_Escape));
    QVERIFY(d->waitFor([this] { return !d->window(QStringLiteral("TForm_zw_szdj_ae")); }));
    auto *g = d->find<FooterGrid>(QStringLiteral("GridEh"));
    QCOMPARE(g->rowCount(), 1);
    // No kind was chosen in the dialog, so the minus sign shows that a new entry is an expense by
    // default.
    QCOMPARE(g->value(0, QStringLiteral("lb")).toString(), QStringLiteral("－"));
    QCOMPARE(cash(), 1000.0);
    // Remembered before Escape, so that the wait can tell when another window has become current.
    // The audit window also names its grid GridEh, so the register should be gone before that name
    // is looked up again.
    QWidget *w = d->current();
    QVERIFY(d->key(QStringLiteral("TForm_zw_szdj"), Qt::Key_Escape));
    QVERIFY(d->waitFor([w, this] { return d->current() != w; }));

    QVERIFY(d->open(QStringLiteral("ZW_D_2")));
    QVERIFY(d->window(QStringLiteral("TForm_zw_szsh")));
    QVERIFY(d->key(QStringLiteral("TForm_zw_szsh"), Qt::Key_F1));
    QCOMPARE(d->find<FooterGrid>(QStringLiteral("GridEh"))->rowCount(), 1);
    // The listed entry is unaudited, so it can be audited but there is no audit to cancel.
    QVERIFY(d->find<QPushButton>(QStringLiteral("But_sh"))->isEnabled());
    QVERIFY(!d->find<QPushButton>(QStringLiteral("But_qxsh"))->isEnabled());
    // Prepared before the press, because the question appears while the press is handled.
    d->answer(QStringLiteral("是否确认审核您所选的项目？"), true);
    QVERIFY(d->press(QStringLiteral("But_sh")));
    QCOMPARE(cash(), 800.0);
    // Listed among the unaudited no more.
    QCOMPARE(d->find<FooterGrid>(QStringLiteral("GridEh"))->rowCount(), 0);
}

SHOP_DB_TEST_MAIN(TestIncomeExpense)
#include "tst_incomeexpense.moc"
