/*
 * Runs one window for auditing either sales or purchase documents, with an AuditWindowKind
 * supplying the tables, columns and captions that differ. buildQuery turns the filter bar into the
 * list of waiting documents; a change of row or a load of that list makes loadDetail fetch the
 * document's lines into a second grid. Auditing and printing act on the current row's `zvcode`,
 * and a completed audit call refreshes the list.
 */
#include "AuditWindow.h"

#include "Audit.h"
#include "DatabaseError.h"
#include "DateRange.h"
#include "DropDownSearch.h"
#include "FooterGrid.h"
#include "Messages.h"
#include "PrintJobs.h"
#include "Session.h"
#include "SqlOrder.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

AuditWindow::AuditWindow(Session &session, const AuditWindowKind &kind, bool pending,
                         QWidget *parent)
    : ListWindow(session, kind.setup, parent), m_kind(kind), m_pending(pending)
{
    m_party = new DropDownSearch;
    m_party->setObjectName(kind.partyColumn);
    addFilter(kind.partyLabel, m_party);
    connect(m_party, &DropDownSearch::searchRequested, this, [this] {
        // `this->` is needed because the constructor's `session` parameter hides the method here.
        database_ok(dropdown_search(this->session().db(), this->session().globals(),
                                    m_kind.partyTable, QStringLiteral("khmc"), m_party,
                                    SqlOrder::asc(QStringLiteral("khmc"))));
    });
    addLineFilter(QStringLiteral("业务单号:"), QStringLiteral("zvcode"));
    addChoiceFilter(QStringLiteral("付款方式:"), QStringLiteral("fkfs"),
                    QStringLiteral("付款方式"));
    addChoiceFilter(QStringLiteral("发票类型:"), QStringLiteral("fplx"),
                    QStringLiteral("发票类型"));
    addStaffFilter(QStringLiteral("制单员:"), QStringLiteral("zdy"), QStringLiteral("kdy_bs"));
    addStaffFilter(QStringLiteral("业务员:"), QStringLiteral("ywy"), QStringLiteral("ywy_bs"));
    m_dates = addDateRange(QStringLiteral("业务日期:"), QStringLiteral("日 期 至:"));
    const QDate today = session.globals().today();
    // The range runs from a month back to today, but a window opened for pending work passes both
    // dates as unticked, so that older documents are listed too.
    m_dates->setDefaults(today.addMonths(-1), !pending, today, !pending);

    addButton(kind.auditCaption, QStringLiteral("But_sh"), [this] { audit(); });
    addButton(QStringLiteral("刷新"), QStringLiteral("But_sx"), [this] { refresh(); });
    addButton(QStringLiteral("打印单据"), QStringLiteral("But_dy"), [this] { printDocument(); });
    addExportButton();

    addExactMatchItem();
    addDesignItem(QStringLiteral("2.设计报表"),
                  kind.salesSide ? QStringLiteral("xsd") : QStringLiteral("rkd"));
    addToggleItem(QStringLiteral("3.连续纸打印"), false)->setVisible(false);
    addShortcutItem();
    addCloseItem();

    m_detail = new FooterGrid;
    m_detail->setObjectName(QStringLiteral("GridEh_mx"));
    m_detail->setColumns(kind.detailColumns);
    bodyLayout()->addWidget(m_detail);
    // `loaded` is handled as well, since a reload can put another document on the same row. A
    // repeated call just reads the lines again.
    connect(grid(), &FooterGrid::currentRowChanged, this, [this] { loadDetail(); });
    connect(grid(), &FooterGrid::loaded, this, [this] { loadDetail(); });
}

void AuditWindow::firstShow()
{
    ListWindow::firstShow();
    if (m_pending)
        search();
}

std::optional<ListQuery> AuditWindow::buildQuery()
{
    SqlFilter f = shopFilter();
    f.addEquals(QStringLiteral("kd_bs"), QStringLiteral("2"));
    addPartyNameFilter(f, m_kind.headerTable, m_kind.partyColumn, m_party->text());
    addBarFilters(f);
    m_dates->addTo(f, QStringLiteral("zvdate"));
    return selectFrom(m_kind.headerTable, f, QStringLiteral("id DESC"),
                      {QStringLiteral("id"), QStringLiteral("zvcode")});
}

void AuditWindow::loadDetail()
{
    const QString number = grid()->currentValue(QStringLiteral("zvcode")).toString();
    // Clearing keeps the lines of an earlier document from staying on screen when there is no
    // current one.
    if (!grid()->hasRows() || number.isEmpty()) {
        m_detail->clear();
        return;
    }
    // The table name is joined in from the window's kind, as a placeholder cannot stand for a
    // table; shop code and number are bound in the order of the question marks.
    database_ok(m_detail->load(session().db(),
                               QStringLiteral("SELECT * FROM ") + m_kind.lineTable +
                                   QStringLiteral(" WHERE oper_zv = ? AND zvcode = ? ORDER BY id"),
                               {session().globals().ShopCode, number}));
}

void AuditWindow::refresh()
{
    // Before the first search there is no list to reload, so the search runs instead.
    if (!grid()->isOpen()) {
        search();
        return;
    }
    database_ok(grid()->reload(session().db()));
}

void AuditWindow::audit()
{
    if (!grid()->hasRows() || grid()->currentRow() < 0)
        return;
    // Read before refresh(), after which the current row may be another document; the messages
    // below still name this one.
    const QString number = grid()->currentValue(QStringLiteral("zvcode")).toString();
    if (!msg::confirm(auditnotice::confirm(number)))
        return;
    auto audited = audit_document(session().db(), session().globals(), number);
    if (!database_ok(audited))
        return;
    // Runs for both outcomes, and before the messages, so the list has been reloaded by the time
    // one appears.
    refresh();
    if (*audited == AuditOutcome::AlreadyAudited) {
        msg::notice(auditnotice::already(number));
        return;
    }
    msg::notice(auditnotice::done());
}

void AuditWindow::printDocument()
{
    if (!grid()->hasRows() || grid()->currentRow() < 0)
        return;
    report::print_document(
        session(), m_kind.salesSide ? report::DocumentSide::Sales : report::DocumentSide::Purchase,
        grid()->currentValue(QStringLiteral("zvcode")).toString(), false, this);
}
