/*
 * Prepares, checks and carries out the settlement of a sales-side document. settlement_start fills
 * the dialog from the shop's dictionary choices and, for a document settled before, from its
 * stored header. The credit functions only report a customer's debt against the limit;
 * sales_settle does not call them. sales_settle validates its input, then in one transaction
 * confirms the document lock, reads the earlier header, posts or stamps the lines, rewrites the
 * header and the customer, and books the money. The earlier header must be read first, because the
 * rewrite replaces the account and amount that the booking corrects.
 */
#include "Settlement.h"

#include "Dialect.h"
#include "Globals.h"
#include "MoneyBooking.h"
#include "Pinyin.h"
#include "Posting.h"
#include "Procedures.h"
#include "Sql.h"
#include "Transaction.h"
#include "Wubi.h"

#include <QTime>

// --- dialog start ---------------------------------------------------------------------------

Result<QList<DictionaryChoice>> dictionary_choices(const QSqlDatabase &db, const Globals &g,
                                                   const QString &lb)
{
    using R = Result<QList<DictionaryChoice>>;
    // Ordered by id so that the list, and with it the first entry that default_choice falls back
    // on, stays the same between calls.
    auto q = sql::exec(db,
                       QStringLiteral("SELECT mc, bs, szzh, mr FROM DataDictionary "
                                      "WHERE lb = ? AND oper_zv = ? ORDER BY id"),
                       {lb, g.ShopCode});
    if (!q)
        return R::failure(q.error());
    QList<DictionaryChoice> choices;
    while (q->next())
        choices.append({q->value(0).toString(), q->value(1).toString(), q->value(2).toString(),
                        q->value(3).toString() == u"1"});
    return choices;
}

// The first choice marked as default wins, even if several are; with none marked the first in the
// list is taken, and only an empty list gives nothing.
std::optional<DictionaryChoice> default_choice(const QList<DictionaryChoice> &choices)
{
    for (const DictionaryChoice &c : choices)
        if (c.isDefault)
            return c;
    if (choices.isEmpty())
        return std::nullopt;
    return choices.front();
}

// Matches the name exactly. An unknown name is a success holding nothing, so callers must tell it
// apart from a failed query.
Result<std::optional<DictionaryChoice>> payment_method(const QSqlDatabase &db, const Globals &g,
                                                       const QString &name)
{
    auto choices = dictionary_choices(db, g, QStringLiteral("付款方式"));
    if (!choices)
        return Result<std::optional<DictionaryChoice>>::failure(choices.error());
    for (const DictionaryChoice &c : *choices)
        if (c.name == name)
            return std::optional<DictionaryChoice>(c);
    return std::optional<DictionaryChoice>();
}

// Fills the start values of a document not settled yet: today's date and the default payment
// method and invoice type. When the shop has no entries for one of these, its fields keep their
// initial values.
Result<SettlementStart> settlement_defaults(const QSqlDatabase &db, const Globals &g, double pjje)
{
    using R = Result<SettlementStart>;
    SettlementStart start;
    start.money.pjje = pjje;
    start.zvdate = dialect::dateText(g.today());
    auto payments = dictionary_choices(db, g, QStringLiteral("付款方式"));
    auto invoices = dictionary_choices(db, g, QStringLiteral("发票类型"));
    // Both lists are read before either is checked; if both failed, the payment error is the one
    // reported.
    if (!payments || !invoices)
        return R::failure(payments ? invoices.error() : payments.error());
    if (const auto payment = default_choice(*payments)) {
        start.fkfs = payment->name;
        start.money.paymentFlag = payment->bs;
        start.szzh = payment->szzh;
    }
    if (const auto invoice = default_choice(*invoices)) {
        start.fplx = invoice->name;
        // The invoice type's `bs` holds its rate as text; text that is not a number gives a rate
        // of 0.
        start.fplx_sl = dialect::parseNumber(invoice->bs).value_or(0.0);
    }
    // Comes after `pjje` and the payment flag are set, so that the derived amounts are computed
    // from the final inputs.
    start.money.recompute();
    return start;
}

// Starts from the defaults and replaces them with the stored header when the document was settled
// before. `pjje` stays the caller's value and is not read from the header.
Result<SettlementStart> settlement_start(const QSqlDatabase &db, const Globals &g,
                                         const DocumentMemory &memory, double pjje)
{
    using R = Result<SettlementStart>;
    auto defaults = settlement_defaults(db, g, pjje);
    if (!defaults)
        return defaults;
    SettlementStart start = *defaults;
    if (docstate::settled(memory.old_kd_bs)) {
        auto q = sql::exec(db,
                           QStringLiteral("SELECT C_ysje, zvdate, fkfs, fkfs_bs, fplx, fplx_sl, "
                                          "szzh, ywy, fhfs, dbfs, djbz FROM Sales "
                                          "WHERE zvcode = ? AND oper_zv = ?"),
                           {memory.zvcode, g.ShopCode});
        if (!q)
            return R::failure(q.error());
        // When the header row is gone the defaults stay in place and no error is raised here;
        // sales_settle reports a missing document itself.
        if (q->next()) {
            start.money.bcfk = q->value(0).toDouble();
            start.zvdate = q->value(1).toString();
            start.fkfs = q->value(2).toString();
            start.money.paymentFlag = q->value(3).toString();
            start.fplx = q->value(4).toString();
            start.fplx_sl = q->value(5).toDouble();
            start.szzh = q->value(6).toString();
            start.ywy = q->value(7).toString();
            start.fhfs = q->value(8).toString();
            start.dbfs = q->value(9).toString();
            start.djbz = q->value(10).toString();
        }
    }
    // Needed again although the defaults were already computed, because the header may have
    // replaced the payment flag and the amount paid.
    start.money.recompute();
    return start;
}

// --- credit -------------------------------------------------------------------------------

bool credit_limit_exceeded(double debt, bool limited, double limit)
{
    // Compared in whole cents, and only a debt above the limit counts: with a limit of 1000.00, a
    // debt of 1000.00 passes and 1000.01 does not. Without the limited flag the limit is ignored.
    return limited && dialect::toCents(debt) > dialect::toCents(limit);
}

bool CustomerCredit::overLimit() const
{
    // A customer without any recorded debt is judged as owing 0.
    return credit_limit_exceeded(debt.value_or(0.0), limited, limit);
}

// Sums what is outstanding on the customer's documents in state "2" or "4", leaving out those
// whose number contains "BJ". The pattern's placeholder stands last in the statement, so its value
// is bound last.
Result<std::optional<double>> customer_debt(const QSqlDatabase &db, const Globals &g,
                                            const QString &khmc)
{
    using R = Result<std::optional<double>>;
    auto q = sql::exec(db,
                       QStringLiteral("SELECT SUM(C_sq) FROM Sales WHERE oper_zv = ? AND khmc = ? "
                                      "AND kd_bs IN ('2', '4') AND NOT (") +
                           dialect::containsLiteral(engineOf(db), QStringLiteral("zvcode")) + u')',
                       {g.ShopCode, khmc, QStringLiteral("BJ")});
    if (!q)
        return R::failure(q.error());
    // SUM over no rows still returns one row, holding NULL; this gives nothing, which stays
    // distinct from a debt that adds up to 0.00.
    if (!q->next() || q->value(0).isNull())
        return std::optional<double>();
    return std::optional<double>(dialect::round2(q->value(0).toDouble()));
}

// A name without a customer record is not an error: `found` stays false and no limit is set, while
// the debt is still summed, because it is looked up by name in the sales headers.
Result<CustomerCredit> customer_credit(const QSqlDatabase &db, const Globals &g,
                                       const QString &khmc)
{
    using R = Result<CustomerCredit>;
    CustomerCredit credit;
    auto q = sql::exec(db,
                       QStringLiteral("SELECT tzwl, xyed_bs, xyed FROM Customer "
                                      "WHERE oper_zv = ? AND khmc = ?"),
                       {g.ShopCode, khmc});
    if (!q)
        return R::failure(q.error());
    if (q->next()) {
        credit.found = true;
        credit.stoppedTrading = q->value(0).toString() == u"1";
        credit.limited = q->value(1).toString() == u"1";
        credit.limit = q->value(2).toDouble();
    }
    auto debt = customer_debt(db, g, khmc);
    if (!debt)
        return R::failure(debt.error());
    credit.debt = *debt;
    return credit;
}

namespace settlenotice {
QString stoppedTrading()
{
    return QStringLiteral("此客户己停止住来,不能销售配件给此客户！");
}
QString overCreditLimit()
{
    return QStringLiteral("此客户欠款金额大于信用额度,不能销售配件给此客户！");
}
QString noPaymentMethod()
{
    return QStringLiteral("【付款方式】不能为空！");
}
QString noInvoiceType()
{
    return QStringLiteral("【发票类型】不能为空！");
}
QString noCustomer()
{
    return QStringLiteral("【客户名称】不能为空！");
}
} // namespace settlenotice

// --- settlement -----------------------------------------------------------------------------

namespace {

// The header as the settlement finds it, inside its transaction.
struct EarlierSettlement
{
    QString kd_bs;
    QString szzh;
    double booked = 0.0;    // C_jkje: what the earlier settlement booked
    double collected = 0.0; // C_ysje − C_jkje: collected on the document since then
};

// Reads what the earlier settlement left and on PostgreSQL locks the header row until the
// transaction ends, so that the amounts cannot change before they are rewritten. A missing row is
// a failure.
Result<EarlierSettlement> readHeader(const QSqlDatabase &db, const QString &shop,
                                     const QString &number)
{
    using R = Result<EarlierSettlement>;
    const QString lock =
        engineOf(db) == Engine::Postgres ? QStringLiteral(" FOR UPDATE") : QString();
    auto q = sql::exec(db,
                       QStringLiteral("SELECT kd_bs, szzh, C_jkje, C_ysje FROM Sales "
                                      "WHERE zvcode = ? AND oper_zv = ?") +
                           lock,
                       {number, shop});
    if (!q)
        return R::failure(q.error());
    if (!q->next())
        return R::failure(QStringLiteral("单据【%1】不存在,可能已被作废！").arg(number));
    EarlierSettlement e;
    e.kd_bs = q->value(0).toString();
    e.szzh = q->value(1).toString();
    // On a document not settled yet both amounts stay 0, whatever the columns hold, so nothing is
    // corrected or carried over.
    if (docstate::settled(e.kd_bs)) {
        e.booked = dialect::round2(q->value(2).toDouble());
        // `C_ysje` 130.00 with `C_jkje` 100.00 means 30.00 was collected after the settlement.
        e.collected = dialect::round2(q->value(3).toDouble() - e.booked);
    }
    return e;
}

// Return lines that stay out of stock go into the returned-parts register once.
Status registerReturnedParts(const QSqlDatabase &db, const QString &shop, const QString &number,
                             const QString &zvdate)
{
    // One string serves as both the INSERT list and the SELECT list, which keeps the two in the
    // same order; a column added here must exist in both tables.
    const QString columns = QStringLiteral(
        "glid_kc, zvcode, th_bs, pjbm, pjmc, pjmc_jm, cx, cd, dw, sl, jhdj, xsdj, kddj, ycbm, "
        "tyjh, pjfl, tycx, ck, hw, pjgg, txm, cxpp, pjbz, oper_zv, oper_no, oper_name");
    // The line id is stored as `glid`, and NOT EXISTS looks for it, so settling the same return
    // again adds only lines not registered before. Rows already registered are left as they were.
    return Status::from(sql::exec(
        db,
        QStringLiteral("INSERT INTO StockBack (glid, zvdate, ") + columns +
            QStringLiteral(") SELECT l.id, ?, ") + columns +
            QStringLiteral(" FROM SalesList l WHERE l.zvcode = ? AND l.oper_zv = ? AND "
                           "COALESCE(l.th_bs, '0') <> '0' AND NOT EXISTS (SELECT 1 FROM StockBack "
                           "b WHERE b.glid = l.id AND b.zvcode = l.zvcode)"),
        {zvdate, number, shop}));
}

// A quotation's import state from its lines: "2" nothing left on any line, "0" nothing imported
// yet, "1" partly.
Status quotationImportState(const QSqlDatabase &db, const QString &shop, const QString &number)
{
    // Tied to the Sales row being updated, so the number and shop are bound only once, in the
    // outer WHERE.
    const QString lines = QStringLiteral("SELECT 1 FROM SalesList l WHERE l.zvcode = Sales.zvcode "
                                         "AND l.oper_zv = Sales.oper_zv AND ");
    // The order of the cases matters: "nothing left" is tested first, so a quotation without lines
    // gets '2'. A line with `sl_w` 3 and `sl_r` 2 fails both tests and gives '1'. Rounding to
    // hundredths makes tiny remainders count as zero.
    return Status::from(sql::exec(
        db,
        QStringLiteral("UPDATE Sales SET bj_bs = CASE WHEN NOT EXISTS (") + lines +
            QStringLiteral("ROUND(COALESCE(l.sl_w, 0) * 100) > 0) THEN '2' WHEN NOT EXISTS (") +
            lines +
            QStringLiteral("ROUND(COALESCE(l.sl_r, 0) * 100) <> 0) THEN '0' ELSE '1' END "
                           "WHERE zvcode = ? AND oper_zv = ?"),
        {number, shop}));
}

// Picks how the lines are treated. The quotation test comes first, so a quotation's lines are
// marked posted even when the settlement is to be audited first; for other kinds an audit leaves
// the lines unposted and the stock unchanged.
Status post(const QSqlDatabase &db, const DocumentKindInfo &kind, const QString &shop,
            const SettlementInput &in)
{
    const QString &number = in.zvcode;
    const QString &khmc = in.party.name;
    if (kind.effect == StockEffect::None) // quotations: lines posted, stock untouched
        return sales_posting::markLinesPosted(db, shop, number, khmc, in.zvdate);
    if (in.auditFirst)
        return sales_posting::stampLines(db, shop, number, khmc, in.zvdate);
    return sales_posting::postLines(db, shop, number, khmc, in.zvdate);
}

// Rewrites the whole settlement part of the header. `C_jhje` and `C_kdje` are summed again from
// the stored lines, while `C_xsje` is the amount given in the input.
Status writeHeader(const QSqlDatabase &db, const Globals &g, const SettlementInput &in,
                   const QString &state, const QString &wubi, double collected)
{
    const SettlementMoney &m = in.money;
    const double bcfk = dialect::round2(m.bcfk);
    const QString lineSum = QStringLiteral("(SELECT COALESCE(SUM(%1), 0) FROM SalesList "
                                           "WHERE zvcode = ? AND oper_zv = ?)");
    // The values follow the placeholders strictly: each line sum takes number then shop in the
    // middle of the list, whereas the final WHERE takes shop then number. The invoice rate is
    // bound twice, for `fplx_sl` and `C_sl`.
    auto changed = sql::affected(
        db,
        QStringLiteral("UPDATE Sales SET kd_bs = ?, zvdate = ?, zvtime = ?, szzh = ?, "
                       "C_ysf_kd = ?, C_yh_kd = ?, khmc = ?, khmc_jm = ?, khmc_wbjm = ?, "
                       "lxdh = ?, lxr = ?, fkfs = ?, fkfs_bs = ?, fhfs = ?, dbfs = ?, fplx = ?, "
                       "fplx_sl = ?, ywy = ?, zdy = ?, C_jhje = ") +
            lineSum.arg(QStringLiteral("jhje")) + QStringLiteral(", C_xsje = ?, C_kdje = ") +
            lineSum.arg(QStringLiteral("kdje")) +
            QStringLiteral(", C_sl = ?, C_ysf = ?, C_yhl = ?, C_yh = ?, C_ysje = ?, C_jkje = ?, "
                           "djbz = ? WHERE oper_zv = ? AND zvcode = ?"),
        {state, in.zvdate, dialect::timeText(QTime::currentTime()), in.szzh,
         dialect::round2(m.yf_je), dialect::round2(m.yh_je), in.party.name,
         pinyin_initials(in.party.name), wubi, in.party.phone, in.party.contact, in.fkfs,
         m.paymentFlag, in.fhfs, in.dbfs, in.fplx, in.fplx_sl, in.ywy, in.party.clerk, in.zvcode,
         g.ShopCode, dialect::round2(m.pjje), in.zvcode, g.ShopCode, in.fplx_sl,
         dialect::round2(m.yf_je), m.yh_zk, dialect::round2(m.yh_je),
         // Collections made since the earlier settlement stay received.
         dialect::round2(bcfk + collected), bcfk, in.djbz, g.ShopCode, in.zvcode});
    if (!changed)
        return Status::failure(changed.error());
    if (*changed != 1)
        return Status::failure(QStringLiteral("单据【%1】不存在,可能已被作废！").arg(in.zvcode));
    return {};
}

} // namespace

// Input errors are returned before the transaction starts. From then on any failing step ends the
// body with its error, and the result is returned only when the transaction succeeded.
Result<SettlementResult> sales_settle(const QSqlDatabase &db, const Globals &g,
                                      const SettlementInput &in)
{
    using R = Result<SettlementResult>;
    if (in.fkfs.trimmed().isEmpty())
        return R::failure(settlenotice::noPaymentMethod());
    if (in.fplx.trimmed().isEmpty())
        return R::failure(settlenotice::noInvoiceType());
    if (in.party.name.trimmed().isEmpty())
        return R::failure(settlenotice::noCustomer());
    const auto kindId = document_kind_of_number(in.zvcode);
    if (!kindId || !document_kind(*kindId).salesSide())
        return R::failure(QStringLiteral("“%1”不是销售方的业务单号！").arg(in.zvcode));
    const DocumentKindInfo &kind = document_kind(*kindId);
    const SettlementMoney &m = in.money;
    // The total is checked as well as its parts, since goods, freight and discount can each be
    // within bounds while their sum is not.
    for (double v :
         {m.pjje, m.yf_je, m.yh_zk, m.yh_je, m.bcfk, in.fplx_sl, m.pjje + m.yf_je - m.yh_je})
        if (!dialect::withinBounds(v))
            return R::failure(QStringLiteral("结算金额无效：") + dialect::outOfBoundsMessage());

    const QString shop = g.ShopCode;
    SettlementResult result;
    // The same state goes into the header and back to the caller.
    result.kd_bs = in.auditFirst ? docstate::Awaiting : docstate::Posted;
    const Status done = inTransactionRetried(db, [&]() -> Status {
        // Comes before any reading or writing, so a program that lost the document's lock changes
        // nothing.
        if (Status held = document_lock_hold(db, g, in.zvcode); !held)
            return held;
        auto earlier = readHeader(db, shop, in.zvcode);
        if (!earlier)
            return Status::failure(earlier.error());
        if (Status s = post(db, kind, shop, in); !s)
            return s;
        // Only sales returns have lines with a disposal that keeps parts out of stock; other kinds
        // skip the register.
        if (kind.kind == DocumentKind::SalesReturn) {
            if (Status s = registerReturnedParts(db, shop, in.zvcode, in.zvdate); !s)
                return s;
        }
        // Computed once and used for both the header and the customer record, so the two carry the
        // same code.
        auto wubi = wubi_initials(db, in.party.name);
        if (!wubi)
            return Status::failure(wubi.error());
        if (Status s = writeHeader(db, g, in, result.kd_bs, *wubi, earlier->collected); !s)
            return s;
        const procedures::Party party{shop,
                                      in.party.name,
                                      pinyin_initials(in.party.name),
                                      *wubi,
                                      in.party.contact,
                                      in.party.phone,
                                      g.CurrentUserCode,
                                      g.CurrentUserName};
        if (Status s = procedures::PR_Customer(db, party); !s)
            return s;

        // A quotation receives no money; the sale it turns into does. Its import state follows
        // its lines, so that lines added to a reopened quotation can still be imported.
        if (kind.kind == DocumentKind::Quotation)
            return quotationImportState(db, shop, in.zvcode);

        // The money account: the receipt now, less what the earlier settlement booked.
        const EarlierBooking before{docstate::settled(earlier->kd_bs), earlier->szzh,
                                    earlier->booked};
        // `before` holds the account and amount read ahead of writeHeader, which has replaced them
        // in the table by now. The booking does not depend on `auditFirst`: money is booked at
        // settlement even when the stock waits for the audit.
        auto booked = book_settlement(db, g, in.szzh, in.money.bcfk, before,
                                      kind.name + QStringLiteral("结算 ") + in.zvcode);
        if (!booked)
            return Status::failure(booked.error());
        // Assigned, not appended, so if the body runs again the result holds only the bookings of
        // the last run.
        result.bookings = *booked;
        return {};
    });
    if (!done)
        return R::failure(done.error());
    return result;
}
