/*
 * Carries out a settlement as one transaction and supplies the starting values for settling a
 * purchase return. The document number picks the path: an order only marks its lines, a return
 * posts through sales_posting, and other receiving kinds go through receiving::receiveDocument.
 * The paths then join for the header and the supplier, and all but the order go on to the money
 * booking. The old header is read before anything is written, because the booking correction needs
 * values that the header update replaces.
 */
#include "ReceiptSettlement.h"

#include "Dialect.h"
#include "Globals.h"
#include "Pinyin.h"
#include "Posting.h"
#include "Procedures.h"
#include "ReceivingPosting.h"
#include "Sql.h"
#include "Transaction.h"
#include "Wubi.h"

#include <QTime>

#include <cmath>

namespace receiptnotice {
QString noSupplier()
{
    return QStringLiteral("【供应商名称】不能为空！");
}
} // namespace receiptnotice

namespace {

// What the header said before this settlement overwrites it. For a document not settled before,
// the booked amount keeps its default and paidSince stays 0, so there is nothing to carry over.
struct EarlierReceipt
{
    EarlierBooking booking;
    double paidSince = 0.0; // yifuje − bcfk: paid on the document after its settlement
};

Result<EarlierReceipt> readHeader(const QSqlDatabase &db, const QString &shop,
                                  const QString &number)
{
    using R = Result<EarlierReceipt>;
    // On Postgres the header row stays locked until the transaction ends, so the paid amounts read
    // here still hold when the later UPDATE builds on them.
    const QString lock =
        engineOf(db) == Engine::Postgres ? QStringLiteral(" FOR UPDATE") : QString();
    auto q = sql::exec(db,
                       QStringLiteral("SELECT kd_bs, szzh, bcfk, yifuje FROM Storage "
                                      "WHERE zvcode = ? AND oper_zv = ?") +
                           lock,
                       {number, shop});
    if (!q)
        return R::failure(q.error());
    if (!q->next())
        return R::failure(QStringLiteral("单据【%1】不存在,可能已被作废！").arg(number));
    EarlierReceipt e;
    e.booking.settled = docstate::settled(q->value(0).toString());
    e.booking.account = q->value(1).toString();
    // Money columns count only on a settled header; before that nothing was booked from them.
    if (e.booking.settled) {
        const double bcfk = dialect::round2(q->value(2).toDouble());
        // Money paid for a purchase leaves the account, hence the minus, the same sign
        // receipt_settle passes to book_settlement. With bcfk 100 and yifuje 150 this gives booked
        // -100 and paidSince 50; settling again with 120 then writes yifuje 170.
        e.booking.booked = -bcfk;
        e.paidSince = dialect::round2(q->value(3).toDouble() - bcfk);
    }
    return e;
}

// Return lines kept out of stock go into the returned-parts register once (a return settled
// again adds only lines not registered yet).
Status registerReturnedParts(const QSqlDatabase &db, const QString &shop, const QString &number,
                             const QString &zvdate)
{
    const QString columns = QStringLiteral(
        "glid_kc, zvcode, th_bs, pjbm, pjmc, pjmc_jm, cx, cd, dw, sl, jhdj, xsdj, ycbm, tyjh, "
        "pjfl, tycx, ck, hw, pjgg, txm, cxpp, pjbz, oper_zv, oper_no, oper_name");
    // glid takes the line's own id, and the NOT EXISTS looks for that id under the same number,
    // which is what keeps a second settlement from registering the line twice. A NULL th_bs counts
    // as '0' and keeps the line out of the register.
    return Status::from(sql::exec(
        db,
        QStringLiteral("INSERT INTO StockBack (glid, zvdate, ") + columns +
            QStringLiteral(") SELECT l.id, ?, ") + columns +
            QStringLiteral(" FROM StorageList l WHERE l.zvcode = ? AND l.oper_zv = ? AND "
                           "COALESCE(l.th_bs, '0') <> '0' AND NOT EXISTS (SELECT 1 FROM StockBack "
                           "b WHERE b.glid = l.id AND b.zvcode = l.zvcode)"),
        {zvdate, number, shop}));
}

} // namespace

Result<ReceiptSettlementResult> receipt_settle(const QSqlDatabase &db, const Globals &g,
                                               const ReceiptSettlementInput &in)
{
    using R = Result<ReceiptSettlementResult>;
    if (in.fkfs.trimmed().isEmpty())
        return R::failure(settlenotice::noPaymentMethod());
    if (in.fplx.trimmed().isEmpty())
        return R::failure(settlenotice::noInvoiceType());
    if (in.party.name.trimmed().isEmpty())
        return R::failure(receiptnotice::noSupplier());
    // An unrecognised number leaves kindId empty. Both comparisons below are then false, and the
    // !kindId test refuses the document before the value is dereferenced.
    const auto kindId = document_kind_of_number(in.zvcode);
    const bool order = kindId == DocumentKind::PurchaseOrder;
    const bool purchaseReturn = kindId == DocumentKind::PurchaseReturn;
    // Orders and returns are let through explicitly, because the effect test accepts only kinds
    // that receive into stock.
    if (!kindId ||
        (!order && !purchaseReturn && document_kind(*kindId).effect != StockEffect::Receive))
        return R::failure(QStringLiteral("“%1”不是入库单号！").arg(in.zvcode));
    const DocumentKindInfo &kind = document_kind(*kindId);
    const SettlementMoney &m = in.money;
    // The last entry tests the total: three amounts that are each within bounds can still add up
    // to one that is not.
    for (double v :
         {m.pjje, m.yf_je, m.yh_zk, m.yh_je, m.bcfk, in.fplx_sl, m.pjje + m.yf_je - m.yh_je})
        if (!dialect::withinBounds(v))
            return R::failure(QStringLiteral("结算金额无效：") + dialect::outOfBoundsMessage());

    const QString shop = g.ShopCode;
    ReceiptSettlementResult result;
    // Applies to the header of each kind, also to an order, whose lines are marked without waiting
    // for the audit.
    result.kd_bs = in.auditFirst ? docstate::Awaiting : docstate::Posted;
    // The body may be run again, so it reads the old header inside and assigns the result fields
    // instead of adding to them.
    const Status done = inTransactionRetried(db, [&]() -> Status {
        if (Status held = document_lock_hold(db, g, in.zvcode); !held)
            return held;
        auto earlier = readHeader(db, shop, in.zvcode);
        if (!earlier)
            return Status::failure(earlier.error());
        if (order) {
            // An order moves no stock: its lines only count as settled, also before the audit.
            auto marked = sql::affected(db,
                                        QStringLiteral("UPDATE StorageList SET kd_bs = '1', "
                                                       "zvdate = ? WHERE zvcode = ? AND "
                                                       "oper_zv = ? AND kd_bs = '0'"),
                                        {in.zvdate, in.zvcode, shop});
            if (!marked)
                return Status::failure(marked.error());
            // For an order this is the number of lines marked now, none of which reached stock.
            // Lines marked by an earlier settlement are not counted again.
            result.posted = *marked;
        } else if (purchaseReturn) {
            // Only the stock movement waits for the audit; the register below is filled in both
            // cases. result.posted stays 0 for a return.
            if (!in.auditFirst) {
                if (Status s = sales_posting::postReturnLines(db, shop, in.zvcode, in.party.name,
                                                              in.zvdate);
                    !s)
                    return s;
            }
            if (Status s = registerReturnedParts(db, shop, in.zvcode, in.zvdate); !s)
                return s;
        } else if (!in.auditFirst) {
            // Takes only lines still at kd_bs '0', so settling again receives just the lines added
            // since. With the audit first this branch is skipped and the lines keep their state.
            auto posted =
                receiving::receiveDocument(db, shop, receiving::Rules::of(g), in.zvcode, in.zvdate);
            if (!posted)
                return Status::failure(posted.error());
            result.posted = *posted;
        }
        // Both sets of initials are worked out once and go into the header and the supplier record
        // alike.
        auto wubi = wubi_initials(db, in.party.name);
        if (!wubi)
            return Status::failure(wubi.error());
        const QString initials = pinyin_initials(in.party.name);
        // Rounded once, then used for the header, for yifuje and for the booking, so the three
        // agree to the cent.
        const double bcfk = dialect::round2(m.bcfk);
        // The values must follow the placeholders one by one. Note that the WHERE takes the shop
        // before the number, the reverse of the other statements here. yh_zk is stored unrounded
        // because it is a rate, not an amount.
        auto changed = sql::affected(
            db,
            QStringLiteral(
                "UPDATE Storage SET kd_bs = ?, zvdate = ?, zvtime = ?, gysmc = ?, gysmc_jm = ?, "
                "gysmc_wbjm = ?, dh = ?, lxr = ?, fkfs = ?, fkfs_bs = ?, szzh = ?, fplx = ?, "
                "fplx_sl = ?, ywy = ?, zdy = ?, pjje = ?, fhfs = ?, dbfs = ?, yf_je = ?, "
                "yh_zk = ?, yh_je = ?, yifuje = ?, bcfk = ?, djbz = ? "
                "WHERE oper_zv = ? AND zvcode = ?"),
            {result.kd_bs, in.zvdate, dialect::timeText(QTime::currentTime()), in.party.name,
             initials, *wubi, in.party.phone, in.party.contact, in.fkfs,
             // A return keeps the payment method's flag and the invoice's rate.
             purchaseReturn ? m.paymentFlag : QStringLiteral("0"), in.szzh, in.fplx,
             purchaseReturn ? QString::number(in.fplx_sl) : QStringLiteral("0"), in.ywy,
             in.party.clerk, dialect::round2(m.pjje), in.fhfs, in.dbfs, dialect::round2(m.yf_je),
             m.yh_zk, dialect::round2(m.yh_je), dialect::round2(bcfk + earlier->paidSince), bcfk,
             in.djbz, shop, in.zvcode});
        if (!changed)
            return Status::failure(changed.error());
        if (*changed != 1)
            return Status::failure(
                QStringLiteral("单据【%1】不存在,可能已被作废！").arg(in.zvcode));
        // COALESCE makes the cost 0 for a return without lines, where SUM alone would give NULL.
        if (purchaseReturn) {
            // The cost of what goes back: the lines' purchase amounts.
            if (Status s = Status::from(sql::exec(
                    db,
                    QStringLiteral("UPDATE Storage SET thcb = (SELECT COALESCE(SUM(jhje), 0) FROM "
                                   "StorageList WHERE zvcode = ? AND oper_zv = ?) WHERE "
                                   "zvcode = ? AND oper_zv = ?"),
                    {in.zvcode, shop, in.zvcode, shop}));
                !s)
                return s;
        }
        const procedures::Party party{
            shop,           in.party.name,     initials,         *wubi, in.party.contact,
            in.party.phone, g.CurrentUserCode, g.CurrentUserName};
        if (Status s = procedures::PR_Supplier(db, party); !s)
            return s;
        // An empty Status ends the transaction as a success, so the header and supplier written
        // above are kept and result.bookings stays at its default.
        if (order) // nothing is paid on an order
            return {};
        // With 100 paid at the first settlement and 120 now, the call gets -120 together with the
        // earlier account and its -100. It needs both to correct the old booking, also when the
        // money account has changed.
        auto booked = book_settlement(db, g, in.szzh, -bcfk, earlier->booking,
                                      kind.name + QStringLiteral("结算 ") + in.zvcode);
        if (!booked)
            return Status::failure(booked.error());
        result.bookings = *booked;
        return {};
    });
    if (!done)
        return R::failure(done.error());
    return result;
}

Result<SettlementStart> purchase_return_settlement_start(const QSqlDatabase &db, const Globals &g,
                                                         const DocumentMemory &memory, double pjje)
{
    using R = Result<SettlementStart>;
    auto defaults = settlement_defaults(db, g, pjje);
    // A failed lookup of the defaults and a return not settled before both leave here, with the
    // error or the plain defaults.
    if (!defaults || !docstate::settled(memory.old_kd_bs))
        return defaults;
    SettlementStart start = *defaults;
    auto q = sql::exec(db,
                       QStringLiteral("SELECT zvdate, fkfs, fkfs_bs, fplx, fplx_sl, szzh, ywy, "
                                      "fhfs, dbfs, djbz FROM Storage WHERE zvcode = ? AND "
                                      "oper_zv = ?"),
                       {memory.zvcode, g.ShopCode});
    if (!q)
        return R::failure(q.error());
    // If the header is no longer there, the dictionary defaults stand.
    if (q->next()) {
        start.zvdate = q->value(0).toString();
        start.fkfs = q->value(1).toString();
        // The one stored value that goes into money; the amounts themselves come from the defaults
        // worked out for pjje.
        start.money.paymentFlag = q->value(2).toString();
        start.fplx = q->value(3).toString();
        start.fplx_sl = q->value(4).toDouble();
        start.szzh = q->value(5).toString();
        start.ywy = q->value(6).toString();
        start.fhfs = q->value(7).toString();
        start.dbfs = q->value(8).toString();
        start.djbz = q->value(9).toString();
    }
    // Called after the stored flag has replaced the default one, so the dialog does not start from
    // amounts worked out before that.
    start.money.recompute();
    return start;
}
