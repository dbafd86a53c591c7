#include "OrderImport.h"

#include "Dialect.h"
#include "Globals.h"
#include "Procedures.h"
#include "Sql.h"
#include "Transaction.h"

#include <cmath>

namespace ordernotice {
QString confirmWhole(const QString &order)
{
    return QStringLiteral("您确定要将订货单号为【") + order +
           QStringLiteral("】单据中的配件全部转成入库单吗？");
}
QString overRemaining()
{
    return QStringLiteral("本次转入数量不能大于未转数量！");
}
QString nothingChosen(const QString &target)
{
    return QStringLiteral("本次转入数量全部为零，不能转入") + target + QStringLiteral("！");
}
QString confirmPartial(const QString &target)
{
    return QStringLiteral("您确定要将配件转入") + target + QStringLiteral("吗？");
}
} // namespace ordernotice

namespace {

// Holds the order's lock from a granted claim until it goes out of scope, whatever way out the
// import takes.
class OrderLock
{
public:
    OrderLock(const QSqlDatabase &db, const Globals &g, const QString &order)
        : m_db(db), m_g(g), m_order(order)
    {
    }
    ~OrderLock()
    {
        if (m_held)
            procedures::PR_TempTable_Delete(m_db, m_order, m_g.ShopCode, m_g.InstanceToken);
    }
    OrderLock(const OrderLock &) = delete;
    OrderLock &operator=(const OrderLock &) = delete;

    // Claims the lock; false with the refusal notice when another client holds it.
    Result<bool> claim(const QString &supplier, QString &notice)
    {
        auto claim = procedures::PR_TempTable_Zvne(
            m_db, m_order, m_g.ShopCode,
            {m_g.InstanceToken, m_g.ComputerIP, m_g.CurrentUserCode, m_g.CurrentUserName});
        if (!claim)
            return Result<bool>::failure(claim.error());
        if (claim->refused()) {
            notice = docnotice::lockRefused(document_kind(DocumentKind::PurchaseOrder), supplier,
                                            m_order);
            return false;
        }
        m_held = true;
        return true;
    }

private:
    QSqlDatabase m_db;
    const Globals &m_g;
    QString m_order;
    bool m_held = false;
};

struct OrderHeader
{
    QString gysmc, dh, lxr;
};

Result<OrderHeader> readOrder(const QSqlDatabase &db, const Globals &g, const QString &order)
{
    auto q = sql::exec(db,
                       QStringLiteral("SELECT gysmc, dh, lxr FROM Storage WHERE zvcode = ? AND "
                                      "oper_zv = ?"),
                       {order, g.ShopCode});
    if (!q)
        return Result<OrderHeader>::failure(q.error());
    if (!q->next())
        return Result<OrderHeader>::failure(
            QStringLiteral("订货单【%1】不存在,可能已被作废！").arg(order));
    return OrderHeader{q->value(0).toString(), q->value(1).toString(), q->value(2).toString()};
}

// Under the lock: the order is still settled and not wholly transferred.
Status orderStillOpen(const QSqlDatabase &db, const Globals &g, const QString &order)
{
    auto n = sql::scalar(db,
                         QStringLiteral("SELECT COUNT(*) FROM Storage WHERE zvcode = ? AND "
                                        "oper_zv = ? AND kd_bs IN ('3', '4') AND "
                                        "COALESCE(dh_bs, '0') <> '2'"),
                         {order, g.ShopCode});
    if (!n)
        return Status::failure(n.error());
    if (n->toInt() != 1)
        return Status::failure(
            QStringLiteral("订货单【%1】已经全部转入或不再是已结算的订货单,不能转入！").arg(order));
    return {};
}

const QString &copiedColumns()
{
    static const QString c = QStringLiteral(
        "pjbm, pjmc, pjmc_jm, pjmc_wbjm, pjfl, cxpp, cx, cx_jm, cd, dw, ck, hw, ycbm, tyjh, pjgg, "
        "tycx, txm, jhdj, xsdj, pfdj, dbdj, ycdj, wbdj, kcsx, kcxx, pjbz, oper_zv, oper_no, "
        "oper_name");
    return c;
}

// The receipt and order headers after a transfer.
Status writeHeaders(const QSqlDatabase &db, const Globals &g, const QString &receipt,
                    const QString &order, const QString &state, bool partial)
{
    const QString fromOrder = QStringLiteral("(SELECT o.%1 FROM Storage o WHERE o.zvcode = ? AND "
                                             "o.oper_zv = ?)");
    QStringList sets{QStringLiteral("zvcode_dh = ?"),
                     // A receipt settled for the audit keeps its state (and the money it booked).
                     QStringLiteral("kd_bs = CASE WHEN kd_bs IN ('2', '3', '4') THEN kd_bs ELSE "
                                    "'1' END")};
    QVariantList values{order};
    for (const char *column :
         {"gysmc", "gysmc_jm", "gysmc_wbjm", "lxr", "dh", "fkfs", "fkfs_bs", "fplx", "fplx_sl"}) {
        sets << QString::fromLatin1(column) + QStringLiteral(" = ") +
                    fromOrder.arg(QString::fromLatin1(column));
        values << order << g.ShopCode;
    }
    if (partial) {
        sets << QStringLiteral("dh_bs = ?");
        values << state;
    }
    values << receipt << g.ShopCode;
    auto r = sql::affected(db,
                           QStringLiteral("UPDATE Storage SET ") + sets.join(QStringLiteral(", ")) +
                               QStringLiteral(" WHERE zvcode = ? AND oper_zv = ?"),
                           values);
    if (!r)
        return Status::failure(r.error());
    if (*r != 1)
        return Status::failure(QStringLiteral("入库单【%1】不存在！").arg(receipt));
    return Status::from(sql::exec(db,
                                  QStringLiteral("UPDATE Storage SET zvcode_dh = ?, dh_bs = ? "
                                                 "WHERE zvcode = ? AND oper_zv = ?"),
                                  {receipt, state, order, g.ShopCode}));
}

// Appends to the receipt a copy of order line `id` with quantity `sl`.
Status copyLine(const QSqlDatabase &db, const Globals &g, const QString &receipt,
                const QString &order, qint64 id, double sl)
{
    return Status::from(sql::exec(
        db,
        QStringLiteral("INSERT INTO StorageList (zvcode, zvcode_dh, "
                       "kd_bs, sl_s, sl, ") +
            copiedColumns() + QStringLiteral(") SELECT ?, ?, '0', 0, ?, ") + copiedColumns() +
            QStringLiteral(" FROM StorageList WHERE id = ? AND "
                           "zvcode = ? AND oper_zv = ?"),
        {receipt, order, sl, id, order, g.ShopCode}));
}

struct Remaining
{
    qint64 id;
    double sl_w;
};

Result<QList<Remaining>> remainingOf(const QSqlDatabase &db, const Globals &g, const QString &order)
{
    auto q = sql::exec(db,
                       QStringLiteral("SELECT id, sl_w FROM StorageList WHERE zvcode = ? AND "
                                      "oper_zv = ? ORDER BY id"),
                       {order, g.ShopCode});
    if (!q)
        return Result<QList<Remaining>>::failure(q.error());
    QList<Remaining> rows;
    while (q->next())
        rows.append({q->value(0).toLongLong(), q->value(1).toDouble()});
    return rows;
}

using Body = std::function<Status(OrderImportOutcome &)>;

Result<OrderImportOutcome> underOrderLock(const QSqlDatabase &db, const Globals &g,
                                          const QString &receipt, const QString &order,
                                          const Body &body)
{
    using R = Result<OrderImportOutcome>;
    if (document_kind_of_number(order) != DocumentKind::PurchaseOrder)
        return R::failure(QStringLiteral("“%1”不是订货单号！").arg(order));
    if (receipt.isEmpty())
        return R::failure(QStringLiteral("没有业务单号,不能转入！"));
    auto header = readOrder(db, g, order);
    if (!header)
        return R::failure(header.error());
    OrderImportOutcome outcome;
    OrderLock lock(db, g, order);
    auto granted = lock.claim(header->gysmc, outcome.notice);
    if (!granted)
        return R::failure(granted.error());
    if (!*granted) {
        outcome.kind = OrderImportOutcome::Kind::LockRefused;
        return outcome;
    }
    const Status done = inTransaction(db, [&]() -> Status {
        if (Status held = document_lock_hold(db, g, receipt); !held)
            return held;
        if (Status s = orderStillOpen(db, g, order); !s)
            return s;
        return body(outcome);
    });
    if (!done)
        return R::failure(done.error());
    if (outcome.kind == OrderImportOutcome::Kind::Imported)
        outcome.supplier = {header->gysmc, header->dh, header->lxr, QString()};
    return outcome;
}

} // namespace

Result<QList<OrderLine>> order_lines(const QSqlDatabase &db, const Globals &g, const QString &order,
                                     bool all)
{
    auto q = sql::exec(
        db,
        QStringLiteral("SELECT id, pjbm, pjmc, cx, cd, dw, ck, hw, pjgg, pjbz, sl, "
                       "sl_r, sl_w, jhdj FROM StorageList WHERE zvcode = ? AND "
                       "oper_zv = ?") +
            (all ? QString()
                 : QStringLiteral(" AND ") + dialect::moneyNonZeroSql(QStringLiteral("sl_w"))) +
            QStringLiteral(" ORDER BY id"),
        {order, g.ShopCode});
    if (!q)
        return Result<QList<OrderLine>>::failure(q.error());
    QList<OrderLine> lines;
    while (q->next()) {
        OrderLine l;
        l.id = q->value(0).toLongLong();
        l.pjbm = q->value(1).toString();
        l.pjmc = q->value(2).toString();
        l.cx = q->value(3).toString();
        l.cd = q->value(4).toString();
        l.dw = q->value(5).toString();
        l.ck = q->value(6).toString();
        l.hw = q->value(7).toString();
        l.pjgg = q->value(8).toString();
        l.pjbz = q->value(9).toString();
        l.sl = q->value(10).toDouble();
        l.sl_r = q->value(11).toDouble();
        l.sl_w = q->value(12).toDouble();
        l.jhdj = q->value(13).toDouble();
        lines.append(l);
    }
    return lines;
}

Result<OrderImportOutcome> order_import_whole(const QSqlDatabase &db, const Globals &g,
                                              const QString &receipt, const QString &order)
{
    return underOrderLock(db, g, receipt, order, [&](OrderImportOutcome &out) -> Status {
        // Read again under the lock: what is left now is what comes in.
        auto remaining = remainingOf(db, g, order);
        if (!remaining)
            return Status::failure(remaining.error());
        for (const Remaining &r : *remaining) {
            if (dialect::toCents(r.sl_w) == 0)
                continue;
            if (Status s = copyLine(db, g, receipt, order, r.id, r.sl_w); !s)
                return s;
            ++out.lines;
        }
        if (Status s = Status::from(sql::exec(db,
                                              QStringLiteral("UPDATE StorageList SET sl_r = sl, "
                                                             "sl_b = 0 WHERE zvcode = ? AND "
                                                             "oper_zv = ?"),
                                              {order, g.ShopCode}));
            !s)
            return s;
        out.dh_bs = QStringLiteral("2");
        return writeHeaders(db, g, receipt, order, out.dh_bs, false);
    });
}

Result<OrderImportOutcome> order_import_partial(const QSqlDatabase &db, const Globals &g,
                                                const QString &receipt, const QString &order,
                                                const QList<std::pair<qint64, double>> &quantities)
{
    using R = Result<OrderImportOutcome>;
    double sum = 0.0;
    for (const auto &[id, q] : quantities) {
        if (!dialect::withinBounds(q) || q < 0)
            return R::failure(QStringLiteral("本次转入数量无效！"));
        sum += q;
    }
    if (dialect::toCents(sum) == 0)
        return R::failure(
            ordernotice::nothingChosen(document_kind_of_number(receipt) == DocumentKind::TransferIn
                                           ? QStringLiteral("调拨单")
                                           : QStringLiteral("入库单")));
    return underOrderLock(db, g, receipt, order, [&](OrderImportOutcome &out) -> Status {
        auto remaining = remainingOf(db, g, order);
        if (!remaining)
            return Status::failure(remaining.error());
        QHash<qint64, double> left;
        for (const Remaining &r : *remaining)
            left.insert(r.id, r.sl_w);
        for (const auto &[id, q] : quantities) {
            if (!left.contains(id))
                return Status::failure(
                    QStringLiteral("订货单的配件明细(编号%1)已不存在！").arg(id));
            if (dialect::toCents(q) > dialect::toCents(left.value(id))) {
                out.kind = OrderImportOutcome::Kind::OverRemaining;
                out.lineId = id;
                out.remaining = left.value(id);
                return {};
            }
        }
        for (const auto &[id, q] : quantities) {
            if (dialect::toCents(q) == 0)
                continue;
            if (Status s = copyLine(db, g, receipt, order, id, q); !s)
                return s;
            if (Status s = Status::from(
                    sql::exec(db,
                              QStringLiteral("UPDATE StorageList SET sl_r = COALESCE(sl_r, 0) + "
                                             "?, sl_b = 0 WHERE id = ? AND zvcode = ? AND "
                                             "oper_zv = ?"),
                              {q, id, order, g.ShopCode}));
                !s)
                return s;
            ++out.lines;
        }
        auto open = sql::scalar(db,
                                QStringLiteral("SELECT COUNT(*) FROM StorageList WHERE zvcode = "
                                               "? AND oper_zv = ? AND ") +
                                    dialect::moneyNonZeroSql(QStringLiteral("sl_w")),
                                {order, g.ShopCode});
        if (!open)
            return Status::failure(open.error());
        out.dh_bs = open->toInt() == 0 ? QStringLiteral("2") : QStringLiteral("1");
        return writeHeaders(db, g, receipt, order, out.dh_bs, true);
    });
}
