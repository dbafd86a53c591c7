/*
 * Offers a sales window two ways to get content: opening one of its older documents, or importing
 * a settled quotation into the current one. The first page is delegated to a shared page object,
 * which reports back through a callback and a signal; the second is built and searched here. The
 * quotation page exists just for window kinds that name an import dialog, so its widgets can be
 * null. Whichever way succeeds, the dialog closes with accept().
 */
#include "TForm_xs_xsd_open.h"

#include "DatabaseError.h"
#include "DateRange.h"
#include "DocumentOpen.h"
#include "FooterGrid.h"
#include "Messages.h"
#include "Modal.h"
#include "OldDocumentsPage.h"
#include "OpenDialogParts.h"
#include "SalesDocumentWindow.h"
#include "Session.h"
#include "TForm_xs_xsd_open_bjzr.h"

#include <QAction>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace dialogparts;

namespace {

QString confirmWholeQuotation(const QString &number)
{
    return QStringLiteral("您确定要将报价单号为【") + number +
           QStringLiteral("】单据中的配件全部转成销售单吗？");
}

} // namespace

TForm_xs_xsd_open::TForm_xs_xsd_open(Session &session, SalesDocumentWindow &window, QWidget *parent)
    : ShopDialog(parent), m_session(session), m_window(window)
{
    setObjectName(window.windowKind().openDialog);
    setCaption(QStringLiteral("打开"));
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pages"));
    m_pages->addTab(buildOldPage(), QStringLiteral("修改旧单"));
    // Without an import dialog name the page is not built and its member pointers stay null, which
    // is why firstShow() and chosenQuotation() test them.
    if (!window.windowKind().quotationImportDialog.isEmpty())
        m_pages->addTab(buildQuotationPage(), QStringLiteral("报价转入"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    auto *f1 = new QAction(this);
    f1->setObjectName(QStringLiteral("K_search"));
    f1->setShortcut(QKeySequence(Qt::Key_F1));
    // Window scope lets F1 work wherever the focus is in the dialog; search() then picks the page.
    f1->setShortcutContext(Qt::WindowShortcut);
    connect(f1, &QAction::triggered, this, &TForm_xs_xsd_open::search);
    addAction(f1);
    resize(760, 520);
}

QWidget *TForm_xs_xsd_open::buildOldPage()
{
    const DocumentWindowKind &kind = m_window.windowKind();
    // Any party side other than the customer gets the supplier texts.
    const bool customers = kind.party == PartySide::Customer;
    OldDocumentsPage::Setup setup;
    setup.kind = kind.kind;
    setup.partyLabel = customers ? QStringLiteral("客户名称:") : QStringLiteral("供应商名:");
    setup.partyTitle = customers ? QStringLiteral("客户名称") : QStringLiteral("供应商名称");
    setup.awaitingRight = kind.openAwaitingRight;
    setup.settledRight = kind.openSettledRight;
    // The page loads the document through this callback, and its opened signal then closes the
    // dialog.
    setup.open = [this](const QString &number) { return m_window.openDocument(number); };
    m_oldPage = new OldDocumentsPage(m_session, setup);
    connect(m_oldPage, &OldDocumentsPage::opened, this, &TForm_xs_xsd_open::accept);
    return m_oldPage;
}

QWidget *TForm_xs_xsd_open::buildQuotationPage()
{
    auto *page = new QWidget;
    // search() recognises the page by this object name, so both places must change together.
    page->setObjectName(QStringLiteral("page_bjzr"));
    m_quotationParty = named(QStringLiteral("khmc_1"), page);
    m_quotationNumber = named(QStringLiteral("zvcode_1"), page);
    m_quotationDates =
        new DateRange(QStringLiteral("业务日期:"), QStringLiteral("日 期 至:"), page);
    m_quotationDates->setObjectName(QStringLiteral("rq_1"));
    m_quotationDates->fromEdit()->setObjectName(QStringLiteral("rq1_1"));
    m_quotationDates->toEdit()->setObjectName(QStringLiteral("rq2_2"));
    auto *search = pushButton(QStringLiteral("BitBtn1"), QStringLiteral("查询(F1)"), page);
    auto *whole = pushButton(QStringLiteral("BitBtn2"), QStringLiteral("整单转入"), page);
    auto *partial = pushButton(QStringLiteral("BitBtn3"), QStringLiteral("部分转入"), page);
    auto *details = pushButton(QStringLiteral("BitBtn4"), QStringLiteral("报价明细"), page);
    m_quotations = new FooterGrid(page);
    m_quotations->setObjectName(QStringLiteral("GridEh_bj"));
    m_quotations->setColumns({GridColumn("bj_icon", " ", 3).aligned(ColumnAlign::Center),
                              GridColumn("zvdate", "业务日期", 11).total(),
                              GridColumn("zvcode", "业务单号", 18),
                              GridColumn("khmc", "客户名称", 24), GridColumn("zdy", "制单员", 10)});
    // The import state as a mark: nothing imported yet, or a part of it.
    m_quotations->setComputedColumn(QStringLiteral("bj_icon"), [this](int row) {
        // Only the value "1" gives the half mark; an empty or other value shows as not imported at
        // all.
        return QVariant(m_quotations->value(row, QStringLiteral("bj_bs")).toString() == u"1"
                            ? QStringLiteral("◐")
                            : QStringLiteral("○"));
    });
    auto *legend = new QLabel(QStringLiteral("○－全部未转入    ◐－部分未转入"), page);
    legend->setObjectName(QStringLiteral("legend"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(legend);
    buttons->addStretch();
    for (QPushButton *b : {search, whole, partial, details})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(searchBoxes(QStringLiteral("客户名称:"), m_quotationParty, m_quotationNumber,
                                  m_quotationDates, page));
    layout->addLayout(buttons);
    layout->addWidget(m_quotations);

    connect(search, &QPushButton::clicked, this, &TForm_xs_xsd_open::searchQuotations);
    connect(whole, &QPushButton::clicked, this, &TForm_xs_xsd_open::importWhole);
    // Both buttons open the same lines dialog, and the flag passed is its read-only state.
    connect(partial, &QPushButton::clicked, this, [this] { showQuotationLines(false); });
    connect(details, &QPushButton::clicked, this, [this] { showQuotationLines(true); });
    return page;
}

void TForm_xs_xsd_open::firstShow()
{
    const QDate today = m_session.globals().today();
    if (m_quotationDates) {
        // The range starts at yesterday up to today: opened on the 15th, it runs from the 14th to
        // the 15th. The defaults are given before reset() is called.
        m_quotationDates->setDefaults(today.addDays(-1), true, today, true);
        m_quotationDates->reset();
    }
    m_oldPage->prepare();
}

// The quotation branch can run only when that page is the current one, so the boxes
// searchQuotations() reads are sure to exist there.
void TForm_xs_xsd_open::search()
{
    if (m_pages->currentWidget()->objectName() == u"page_bjzr")
        searchQuotations();
    else
        m_oldPage->search();
}

// --- "报价转入" ---------------------------------------------------------------------------------

void TForm_xs_xsd_open::searchQuotations()
{
    // The statement is built for the engine of this connection and carries its values separately,
    // so the typed party and number are bound rather than pasted into the text. A failed load goes
    // through database_ok() and ends here, with the dialog still open.
    const QSqlDatabase db = m_session.db();
    const SqlStatement list =
        sources_to_import(engineOf(db), m_session.globals(), quotation_source(),
                          searchOf(m_quotationParty, m_quotationNumber, m_quotationDates));
    database_ok(m_quotations->load(db, list.statement, list.values));
}

// Gives an empty string when the page was not built, the grid has no rows or no row is current.
// Callers take that as nothing to do and return without a message.
QString TForm_xs_xsd_open::chosenQuotation() const
{
    if (!m_quotations || !m_quotations->hasRows() || m_quotations->currentRow() < 0)
        return {};
    return m_quotations->currentValue(QStringLiteral("zvcode")).toString();
}

void TForm_xs_xsd_open::importWhole()
{
    const QString quotation = chosenQuotation();
    if (quotation.isEmpty() || !msg::confirm(confirmWholeQuotation(quotation)))
        return;
    // The window's current document number is the target and the chosen quotation the source.
    auto outcome = import_whole(m_session.db(), m_session.globals(), quotation_source(),
                                m_window.documentNumber(), quotation);
    // Two kinds of failure are kept apart: a database error ends here, while an import that ran
    // but was turned down carries its own notice for the user. Both leave the dialog open so
    // another quotation can be chosen.
    if (!database_ok(outcome))
        return;
    if (outcome->kind != ImportOutcome::Kind::Imported) {
        msg::notice(outcome->notice);
        return;
    }
    // The window is handed the party of the imported quotation before this dialog closes.
    m_window.showImported(outcome->party);
    accept();
}

void TForm_xs_xsd_open::showQuotationLines(bool readOnly)
{
    const QString quotation = chosenQuotation();
    if (quotation.isEmpty())
        return;
    // The result arrives in the callback. Anything but Accepted, including closing the read-only
    // view, runs the search again, so the list shows the present import state.
    openModal(new TForm_xs_xsd_open_bjzr(m_session, m_window, quotation, readOnly, this),
              [this](int result) {
                  // An import closes this dialog too.
                  if (result == QDialog::Accepted)
                      accept();
                  else
                      searchQuotations();
              });
}
