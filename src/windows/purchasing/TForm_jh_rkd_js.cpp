/*
 * Fits the shared settlement dialog to purchase documents: it describes the dialog from the
 * window, works out the starting values, posts the input and then prints and moves the window on.
 * Number, party and parts amount are copied from the window at construction, so the dialog keeps
 * working on the document as it stood then.
 */
#include "TForm_jh_rkd_js.h"

#include "DatabaseError.h"
#include "PrintJobs.h"
#include "PurchaseDocumentHost.h"
#include "ReceiptSettlement.h"
#include "Session.h"

namespace {

SettlementDialog::Setup setupOf(const PurchaseDocumentHost &window)
{
    const PurchaseWindowKind &kind = window.windowKind();
    SettlementDialog::Setup setup;
    setup.className = kind.settleDialog;
    setup.caption = kind.settleCaption;
    setup.settleButton = kind.settleButton;
    setup.partyLabel = QStringLiteral("供应商名称:");
    setup.partyBox = QStringLiteral("gysmc");
    setup.moneyLabels.yfje = QStringLiteral("应付总额:");
    setup.moneyLabels.bcfk = QStringLiteral("本次付款:");
    setup.accountLabel = QStringLiteral("付款帐户:");
    setup.packingLabel = QStringLiteral("包  装:");
    setup.auditBox = QStringLiteral("审核入库");
    setup.auditName = QStringLiteral("rksh");
    setup.printName = QStringLiteral("rkdy");
    setup.side = report::DocumentSide::Purchase;
    setup.reportName = kind.caption;
    setup.reportTemplate = kind.reportTemplate;
    setup.number = window.documentNumber();
    setup.party = window.documentParty();
    setup.pjje = window.partsAmount();
    return setup;
}

} // namespace

// The base is built before m_window is set, so setupOf gets the parameter and not the member.
TForm_jh_rkd_js::TForm_jh_rkd_js(Session &session, PurchaseDocumentHost &window, QWidget *parent)
    : SettlementDialog(session, setupOf(window), parent), m_window(window)
{
}

Result<SettlementStart> TForm_jh_rkd_js::startValues()
{
    return settlement_defaults(m_session.db(), m_session.globals(), money().pjje);
}

bool TForm_jh_rkd_js::post(const SettlementInput &in)
{
    // Copied field by field into the settlement's own input type; a field added to SettlementInput
    // reaches the database only when it is copied here too.
    ReceiptSettlementInput receipt;
    receipt.zvcode = in.zvcode;
    receipt.auditFirst = in.auditFirst;
    receipt.zvdate = in.zvdate;
    receipt.money = in.money;
    receipt.fkfs = in.fkfs;
    receipt.fplx = in.fplx;
    receipt.szzh = in.szzh;
    receipt.ywy = in.ywy;
    receipt.fhfs = in.fhfs;
    receipt.dbfs = in.dbfs;
    receipt.djbz = in.djbz;
    receipt.party = in.party;
    return database_ok(receipt_settle(m_session.db(), m_session.globals(), receipt));
}

void TForm_jh_rkd_js::afterPosted(const SettlementInput &input, bool print)
{
    // Printing comes before afterSettlement and uses the posted number from the input, because the
    // window then moves on to another document.
    if (print)
        report::print_document(m_session, report::DocumentSide::Purchase, input.zvcode, false,
                               m_window.hostWidget(), m_window.windowKind().reportTemplate);
    m_window.afterSettlement();
}
