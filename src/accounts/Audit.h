#pragma once

#include "Documents.h"
#include "Result.h"

#include <QSqlDatabase>
#include <QString>

struct Globals;

// The audit of settled documents waiting for it (`kd_bs` "2"): the stock movement the
// settlement left for later, then the header "3". Each kind posts with the code its settlement
// uses: sales orders, pre-sales, transfers out and sales returns by the sales posting,
// quotations not at all; receipts and transfers in by the receiving posting; purchase orders
// never move stock (their remaining lines are marked posted); purchase returns by their own
// rule, registered by the purchase-return operations.

namespace auditnotice {
QString confirm(const QString &number); // "您确认审核单号为[number]的业务单据吗?"
QString done();                         // "单据审核成功！"
QString already(const QString &number); // another computer audited it first
} // namespace auditnotice

enum class AuditOutcome
{
    Audited,        // posted and set to "3"
    AlreadyAudited, // the header was no longer "2": nothing done (another computer audited it)
};

// Audits document `number`, in one transaction: claims the header with a conditional update
// ("2" → "3") and posts only when that changed one row, so that two computers auditing the same
// document post it once. Lines are posted with the header's party and date. Any failure leaves
// stock, lines and header as they were.
Result<AuditOutcome> audit_document(const QSqlDatabase &db, const Globals &globals,
                                    const QString &number);

// How many documents wait for the audit, for the reminders panel.
struct PendingAudits
{
    int sales = 0;
    int purchases = 0;
};
Result<PendingAudits> audit_pending_counts(const QSqlDatabase &db, const Globals &globals);
