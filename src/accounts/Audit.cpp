/*
 * Posts a settled document and marks its header audited, and counts the documents still waiting.
 * audit_document derives the kind from the number, claims the header, reads the party and date
 * from it and passes them to postSales or postPurchase. The claim and the posting share one
 * transaction, so an error returned by a posting function also takes back the claim. The kind
 * decides both the header table and the posting rule.
 */
#include "Audit.h"

#include "Globals.h"
#include "Posting.h"
#include "ReceivingPosting.h"
#include "Sql.h"
#include "Transaction.h"

namespace auditnotice {
QString confirm(const QString &number)
{
    return QStringLiteral("您确认审核单号为[") + number + QStringLiteral("]的业务单据吗?");
}
QString done()
{
    return QStringLiteral("单据审核成功！");
}
QString already(const QString &number)
{
    return QStringLiteral("单据【") + number +
           QStringLiteral("】已经被其他用户审核,不能再次审核！");
}
} // namespace auditnotice

namespace {

// Returning an empty Status is success: for a kind without stock effect the claim made by
// audit_document is committed and no line is touched.
Status postSales(const QSqlDatabase &db, const DocumentKindInfo &kind, const QString &shop,
                 const QString &number, const QString &party, const QString &zvdate)
{
    if (kind.effect == StockEffect::None) // quotations: only the header changes
        return {};
    return sales_posting::postLines(db, shop, number, party, zvdate);
}

Status postPurchase(const QSqlDatabase &db, const Globals &g, const DocumentKindInfo &kind,
                    const QString &number, const QString &party, const QString &zvdate)
{
    const QString &shop = g.ShopCode;
    switch (kind.kind) {
    case DocumentKind::PurchaseReceipt:
    case DocumentKind::TransferIn:
        // Receipts and transfers in share this path. The rules are taken from the current globals
        // at the time of the audit, and the party is not needed.
        return Status::from(
            receiving::receiveDocument(db, shop, receiving::Rules::of(g), number, zvdate));
    // Lines already marked '1' keep the date they have. An order without any '0' line updates
    // nothing and still succeeds.
    case DocumentKind::PurchaseOrder:
        // An order never creates or moves stock: what is left unposted is only marked posted.
        return Status::from(sql::exec(db,
                                      QStringLiteral("UPDATE StorageList SET kd_bs = '1', "
                                                     "zvdate = ? WHERE zvcode = ? AND "
                                                     "oper_zv = ? AND kd_bs = '0'"),
                                      {zvdate, number, shop}));
    case DocumentKind::PurchaseReturn:
        // By the return's own rule through each line's stock row, never by the receipt's.
        return sales_posting::postReturnLines(db, shop, number, party, zvdate);
    default:
        break;
    }
    // Reached by a kind that has no case above. It has to be a failure: with success the header
    // would stay at "3" without any posting.
    return Status::failure(kind.name + QStringLiteral("的审核入账规则不可用,单据未审核！"));
}

} // namespace

Result<AuditOutcome> audit_document(const QSqlDatabase &db, const Globals &g, const QString &number)
{
    using R = Result<AuditOutcome>;
    // The kind is read from the number alone, before the database is touched. Stocktakes have a
    // recognised number but are refused here.
    const auto kindId = document_kind_of_number(number);
    if (!kindId || kindId == DocumentKind::Stocktake)
        return R::failure(QStringLiteral("“%1”不是可审核的业务单号！").arg(number));
    const DocumentKindInfo &kind = document_kind(*kindId);
    const QString &shop = g.ShopCode;
    AuditOutcome outcome = AuditOutcome::Audited;
    const Status done = inTransactionRetried(db, [&]() -> Status {
        // The body can run more than once, so each attempt starts from Audited; otherwise an
        // AlreadyAudited from an earlier attempt could survive into a later one that did post.
        outcome = AuditOutcome::Audited;
        // The claim: only the computer whose update changes the row posts the document.
        auto claimed = sql::affected(db,
                                     QStringLiteral("UPDATE ") + kind.headerTable +
                                         QStringLiteral(" SET kd_bs = '3' WHERE zvcode = ? AND "
                                                        "oper_zv = ? AND kd_bs = '2'"),
                                     {number, shop});
        if (!claimed)
            return Status::failure(claimed.error());
        // No row changed means that the shop has no such header at "2". This returns success
        // rather than failure, since nothing was written and the caller learns the reason from
        // `outcome`.
        if (*claimed != 1) {
            outcome = AuditOutcome::AlreadyAudited;
            return {};
        }
        // Read after the claim and in the same transaction, so the party and date belong to the
        // header that this call has just changed.
        auto header = sql::exec(db,
                                QStringLiteral("SELECT ") + kind.partyColumn +
                                    QStringLiteral(", zvdate FROM ") + kind.headerTable +
                                    QStringLiteral(" WHERE zvcode = ? AND oper_zv = ?"),
                                {number, shop});
        if (!header)
            return Status::failure(header.error());
        if (!header->next())
            return Status::failure(QStringLiteral("单据【%1】不存在！").arg(number));
        const QString party = header->value(0).toString();
        const QString zvdate = header->value(1).toString();
        if (kind.salesSide())
            return postSales(db, kind, shop, number, party, zvdate);
        return postPurchase(db, g, kind, number, party, zvdate);
    });
    if (!done)
        return R::failure(done.error());
    return outcome;
}

Result<PendingAudits> audit_pending_counts(const QSqlDatabase &db, const Globals &g)
{
    using R = Result<PendingAudits>;
    PendingAudits counts;
    // Each table is paired with the counter it fills. The count covers the documents at "2" in
    // that table, whatever their kind, and an error in either query discards both counts.
    for (const auto &[table, target] : {std::pair{QStringLiteral("Sales"), &counts.sales},
                                        std::pair{QStringLiteral("Storage"), &counts.purchases}}) {
        auto n = sql::scalar(db,
                             QStringLiteral("SELECT COUNT(*) FROM ") + table +
                                 QStringLiteral(" WHERE oper_zv = ? AND kd_bs = '2'"),
                             {g.ShopCode});
        if (!n)
            return R::failure(n.error());
        *target = n->toInt();
    }
    return counts;
}
