/*
 * Lists a shop's open reservations and turns chosen ones into lines of a purchase order. Both jobs
 * share the condition in openReservation, so a row can be taken only while it would still appear
 * in the list. The transfer works through the ids in one transaction: a conditional update claims
 * the reservation, then an insert copies it to a new line under the order number. The reservation
 * row itself stays in StorageList with `yd_bs` '2'.
 */
#include "ReservationTransfer.h"

#include "Dialect.h"
#include "Documents.h"
#include "Globals.h"
#include "Sql.h"
#include "Transaction.h"

namespace reservationnotice {
QString confirm()
{
    return QStringLiteral("是否确定将您所选的预定配件转入订货单？");
}
QString noneChosen()
{
    return QStringLiteral("请先选择要转入的配件,然后再点击转入按钮！");
}
} // namespace reservationnotice

namespace {

// A reservation: a row of the shop without a document number, not yet ordered.
const QString &openReservation()
{
    // Holds one placeholder, the shop code, to be bound where this text lands: first in the
    // search, last in the claim.
    static const QString c =
        QStringLiteral("oper_zv = ? AND (zvcode IS NULL OR zvcode = '') AND yd_bs = '1'");
    return c;
}

// What an order line takes from its reservation.
const QString &copiedColumns()
{
    // Serves as both target and source list of one INSERT … SELECT, which keeps the two in step.
    static const QString c =
        QStringLiteral("pjbm, pjmc, pjmc_jm, pjmc_wbjm, cx, cx_jm, cd, dw, sl, "
                       "jhdj, pjfl, cxpp, pjgg, xsdj, pfdj, pjbz");
    return c;
}

} // namespace

SqlStatement reservations_to_order(Engine engine, const Globals &g, const ReservationSearch &search)
{
    QStringList where{openReservation()};
    // Placeholders are positional, so each condition added below appends its values at the same
    // time; a name search adds three.
    QVariantList values{g.ShopCode};
    if (const QString t = search.pjmc.trimmed(); !t.isEmpty()) {
        // The alternatives are joined inside parentheses, or a match on initials would bypass the
        // shop and open-reservation tests.
        QStringList any;
        for (const char *column : {"pjmc", "pjmc_jm", "pjmc_wbjm"}) {
            any << dialect::likeCondition(engine, QString::fromLatin1(column));
            values << dialect::containsPattern(t);
        }
        where << u'(' + any.join(QStringLiteral(" OR ")) + u')';
    }
    if (const QString t = search.pjbm.trimmed(); !t.isEmpty()) {
        where << dialect::likeCondition(engine, QStringLiteral("pjbm"));
        values << dialect::containsPattern(t);
    }
    if (search.from && search.to) {
        where << QStringLiteral("yd_rq BETWEEN ? AND ?");
        values << dialect::dateText(*search.from) << dialect::dateText(*search.to);
    } else if (search.from) {
        where << QStringLiteral("yd_rq = ?");
        values << dialect::dateText(*search.from);
    } else if (search.to) {
        where << QStringLiteral("yd_rq <= ?");
        values << dialect::dateText(*search.to);
    }
    return {QStringLiteral("SELECT id, pjbm, pjmc, cx, sl, jhdj, jhje, cd, dw, pjfl, cxpp, pjgg, "
                           "xsdj, pfdj, pjbz, yd_rq FROM StorageList WHERE ") +
                where.join(QStringLiteral(" AND ")) + QStringLiteral(" ORDER BY id DESC"),
            values};
}

Result<int> reservation_transfer(const QSqlDatabase &db, const Globals &g, const QString &order,
                                 const QString &gysmc, const QList<qint64> &ids)
{
    using R = Result<int>;
    if (document_kind_of_number(order) != DocumentKind::PurchaseOrder)
        return R::failure(QStringLiteral("“%1”不是订货单号！").arg(order));
    int taken = 0;
    const Status done = inTransaction(db, [&]() -> Status {
        if (Status held = document_lock_hold(db, g, order); !held)
            return held;
        for (const qint64 id : ids) {
            // The claim: only the computer whose update changes the row takes the reservation.
            auto claimed = sql::affected(db,
                                         QStringLiteral("UPDATE StorageList SET selected = 0, "
                                                        "yd_bs = '2', gysmc = ? WHERE id = ? "
                                                        "AND ") +
                                             openReservation(),
                                         {gysmc, id, g.ShopCode});
            if (!claimed)
                return Status::failure(claimed.error());
            // The reservation is no longer open or belongs to another shop. An id listed twice
            // also ends here the second time, since `yd_bs` is already '2', and so gives one line.
            if (*claimed != 1)
                continue;
            // The source row is found by id and shop alone: the open test would match nothing now
            // that the claim has set `yd_bs` to '2'.
            auto added = sql::affected(
                db,
                QStringLiteral("INSERT INTO StorageList (zvcode, kd_bs, ") + copiedColumns() +
                    QStringLiteral(", oper_zv, oper_no, oper_name) SELECT ?, '0', ") +
                    copiedColumns() +
                    QStringLiteral(", ?, ?, ? FROM StorageList WHERE id = ? AND oper_zv = ?"),
                {order, g.ShopCode, g.CurrentUserCode, g.CurrentUserName, id, g.ShopCode});
            if (!added)
                return Status::failure(added.error());
            // The claim is already written, so a missing copy must fail the transaction, or the
            // reservation would count as ordered without an order line.
            if (*added != 1)
                return Status::failure(QStringLiteral("预订配件转入失败！"));
            ++taken;
        }
        return {};
    });
    if (!done)
        return R::failure(done.error());
    return taken;
}
