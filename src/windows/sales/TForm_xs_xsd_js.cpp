/*
 * Builds the settlement dialog for a sales window by feeding that window's kind and document into
 * the shared dialog's setup, then supplies its sales-specific steps. The start values come from
 * the document memory, posting goes through one database call, and the follow-up prints if asked
 * before telling the window. The dialog keeps a reference to the window, so the window must
 * outlive it.
 */
#include "TForm_xs_xsd_js.h"

#include "DatabaseError.h"
#include "Modal.h"
#include "PrintJobs.h"
#include "SalesDocumentWindow.h"
#include "Session.h"
#include "TForm_xs_hkrq.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace {

// Runs in the constructor's initializer list, before the base class exists, so it is a free
// function that works from the window alone.
SettlementDialog::Setup setupOf(const SalesDocumentWindow &window)
{
    const DocumentWindowKind &kind = window.windowKind();
    SettlementDialog::Setup setup;
    setup.className = kind.settleDialog;
    setup.caption = kind.settleCaption;
    setup.settleButton = kind.settleButton;
    setup.partyLabel = QStringLiteral("客户名称:");
    setup.partyBox = QStringLiteral("khmc");
    setup.accountLabel = QStringLiteral("收款帐户:");
    setup.packingLabel = kind.packingLabel;
    setup.auditBox = QStringLiteral("审核出库");
    setup.auditName = QStringLiteral("cksh");
    setup.printName = QStringLiteral("ckdy");
    setup.paymentMethods = kind.paymentMethods;
    setup.side = report::DocumentSide::Sales;
    setup.reportName = kind.reportName;
    setup.reportTemplate = kind.reportTemplate;
    setup.number = window.documentNumber();
    setup.party = window.party();
    setup.pjje = window.linesXsje();
    return setup;
}

} // namespace

TForm_xs_xsd_js::TForm_xs_xsd_js(Session &session, SalesDocumentWindow &window, QWidget *parent)
    : SettlementDialog(session, setupOf(window), parent), m_window(window)
{
    auto *repayment = new QPushButton(QStringLiteral("..."), this);
    repayment->setObjectName(QStringLiteral("SpeedButton1"));
    repayment->setToolTip(QStringLiteral("设置[还款日期]"));
    repayment->setVisible(window.windowKind().repaymentDate);
    // The document number is read at the click, not when the button is made.
    connect(repayment, &QPushButton::clicked, this, [this] {
        openModal(new TForm_xs_hkrq(m_session, m_window.documentNumber(), {}, this));
    });
    // Index 2 makes this the third item of the base dialog's row, so reordering that row moves the
    // button.
    m_buttonRow->insertWidget(2, repayment);
}

Result<SettlementStart> TForm_xs_xsd_js::startValues()
{
    return settlement_start_for(m_session.db(), m_session.globals(), m_window.windowKind(),
                                m_window.documentMemory(), money().pjje);
}

bool TForm_xs_xsd_js::post(const SettlementInput &input)
{
    return database_ok(sales_settle(m_session.db(), m_session.globals(), input));
}

void TForm_xs_xsd_js::afterPosted(const SettlementInput &input, bool print)
{
    // Printing comes before the window moves on and takes its number from the posted input, not
    // from the window.
    if (print)
        report::print_document(m_session, report::DocumentSide::Sales, input.zvcode, false,
                               m_window.hostWidget());
    m_window.afterSettlement();
}
