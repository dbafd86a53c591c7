/*
 * Settles a purchase return on top of the shared settlement dialog. setupOf() turns the window's
 * kind, document and amounts into the dialog's texts and names, startValues() reads what the
 * fields start with, post() writes the settlement, and afterPosted() prints on request and hands
 * control back to the window.
 */
#include "TForm_jh_thd_js.h"

#include "DatabaseError.h"
#include "PrintJobs.h"
#include "ReceiptSettlement.h"
#include "SalesDocumentWindow.h"
#include "Session.h"

namespace {

SettlementDialog::Setup setupOf(const SalesDocumentWindow &window)
{
    const DocumentWindowKind &kind = window.windowKind();
    SettlementDialog::Setup setup;
    setup.className = kind.settleDialog;
    setup.caption = kind.settleCaption;
    setup.settleButton = QStringLiteral("退货(F1)");
    setup.partyLabel = QStringLiteral("客户名称:");
    setup.partyBox = QStringLiteral("gysmc");
    setup.moneyLabels.pjje = QStringLiteral("退货金额:");
    setup.moneyLabels.yfje = QStringLiteral("应收总额:");
    setup.moneyLabels.bcfk = QStringLiteral("本次收款:");
    setup.accountLabel = QStringLiteral("收款帐户:");
    setup.packingLabel = kind.packingLabel;
    setup.auditBox = QStringLiteral("审核入库");
    setup.auditName = QStringLiteral("rksh");
    setup.printName = QStringLiteral("rkdy");
    setup.side = report::DocumentSide::Purchase;
    setup.reportName = kind.reportName;
    setup.reportTemplate = kind.reportTemplate;
    setup.number = window.documentNumber();
    setup.party = window.party();
    // What goes back is worth what it cost.
    setup.pjje = window.linesJhje();
    return setup;
}

} // namespace

// The base class is constructed before m_window is bound, so setupOf() has to take the window
// parameter and not the member.
TForm_jh_thd_js::TForm_jh_thd_js(Session &session, SalesDocumentWindow &window, QWidget *parent)
    : SettlementDialog(session, setupOf(window), parent), m_window(window)
{
}

Result<SettlementStart> TForm_jh_thd_js::startValues()
{
    return purchase_return_settlement_start(m_session.db(), m_session.globals(),
                                            m_window.documentMemory(), money().pjje);
}

bool TForm_jh_thd_js::post(const SettlementInput &in)
{
    // The input is copied field by field; a field missing from this list would be settled with its
    // default value, without a compile error.
    ReceiptSettlementInput ret;
    ret.zvcode = in.zvcode;
    ret.auditFirst = in.auditFirst;
    ret.zvdate = in.zvdate;
    ret.money = in.money;
    ret.fkfs = in.fkfs;
    ret.fplx = in.fplx;
    ret.fplx_sl = in.fplx_sl;
    ret.szzh = in.szzh;
    ret.ywy = in.ywy;
    ret.fhfs = in.fhfs;
    ret.dbfs = in.dbfs;
    ret.djbz = in.djbz;
    ret.party = in.party;
    // False means that the database step failed.
    return database_ok(receipt_settle(m_session.db(), m_session.globals(), ret));
}

void TForm_jh_thd_js::afterPosted(const SettlementInput &input, bool print)
{
    if (print)
        report::print_document(m_session, report::DocumentSide::Purchase, input.zvcode, false,
                               m_window.hostWidget(), m_window.windowKind().reportTemplate);
    // Printing comes first because it still takes its host widget and template from the window;
    // this call runs whether or not anything was printed.
    m_window.afterSettlement();
}
