/*
 * Lists recorded damages or warehouse transfers and lets the user undo or delete the current one.
 * The kind chosen at construction selects the captions and columns from listKind, and the table,
 * code, date column and rights from stock_move_description. Both commands take the same path:
 * currentRecord checks the right and yields the id, the user confirms, the database function runs,
 * and refresh reloads the grid.
 */
#include "StockMoveListWindow.h"

#include "DatabaseError.h"
#include "DateRange.h"
#include "FooterGrid.h"
#include "Globals.h"
#include "Messages.h"
#include "PrintJobs.h"
#include "Rights.h"
#include "Session.h"
#include "SqlFilter.h"

#include <QPushButton>

namespace {

// What differs between the two query windows.
struct MoveListKind
{
    // Goes to the base class; the texts after it serve the buttons and questions.
    ListWindowSetup setup;
    QString undoCaption;
    QString deleteCaption;
    QString undoQuestion;
    QString deleteQuestion;
};

// Builds a fresh value on each call. The constructor needs it twice, once for the base class and
// once for the button captions, and the commands call it again for their questions.
MoveListKind listKind(StockMoveKind kind)
{
    MoveListKind k;
    ListWindowSetup &s = k.setup;
    if (kind == StockMoveKind::Damage) {
        s.className = QStringLiteral("TForm_kc_pjbscx");
        s.caption = QStringLiteral("配件报损查询");
        s.templateName = QStringLiteral("pjbs");
        // The field names follow the record of each kind: bsrq and bssl for a damage, tcrq and
        // trsl for a transfer. Only a transfer has the target warehouse trck, next to the original
        // one in ck.
        s.columns = {GridColumn("bsrq", "报损日期").label(QStringLiteral("合计")),
                     GridColumn("pjbm", "配件编码", 14).count(),
                     GridColumn("pjmc", "配件名称", 16),
                     GridColumn("cx", "车型"),
                     GridColumn("cd", "产地"),
                     GridColumn("dw", "单位", 5),
                     GridColumn("bssl", "报损数", 8).sum(),
                     GridColumn("jhdj", "单价").money(),
                     GridColumn("jhje", "金额").money().sum(),
                     GridColumn("pjgg", "配件规格"),
                     GridColumn("ck", "仓库"),
                     GridColumn("pzr", "批准人"),
                     GridColumn("czy", "操作员"),
                     GridColumn("bz", "报损原因", 20)};
        k.undoCaption = QStringLiteral("还原归库");
        k.deleteCaption = QStringLiteral("删除报损");
    } else {
        s.className = QStringLiteral("TForm_kc_pjtccx");
        s.caption = QStringLiteral("配件调仓查询");
        s.templateName = QStringLiteral("pjtc");
        s.columns = {GridColumn("tcrq", "调仓日期").label(QStringLiteral("合计")),
                     GridColumn("pjbm", "配件编码", 14).count(),
                     GridColumn("pjmc", "配件名称", 16),
                     GridColumn("cx", "车型"),
                     GridColumn("cd", "产地"),
                     GridColumn("dw", "单位", 5),
                     GridColumn("trsl", "调入数", 8).sum(),
                     GridColumn("jhdj", "单价").money(),
                     GridColumn("jhje", "金额").money().sum(),
                     GridColumn("trck", "调入仓库"),
                     GridColumn("ck", "原仓库"),
                     GridColumn("pjgg", "配件规格"),
                     GridColumn("pzr", "批准人"),
                     GridColumn("czy", "操作员"),
                     GridColumn("bz", "报损原因", 20)};
        k.undoCaption = QStringLiteral("还原仓库");
        k.deleteCaption = QStringLiteral("删除调仓");
    }
    k.undoQuestion = QStringLiteral("您确定要将此配件还原回原库存吗？");
    // The same question in both windows.
    k.deleteQuestion = QStringLiteral("您是否确认删除所选中的报损配件！");
    return k;
}

} // namespace

StockMoveListWindow::StockMoveListWindow(Session &session, StockMoveKind kind, QWidget *parent)
    : ListWindow(session, listKind(kind).setup, parent), m_kind(kind)
{
    const MoveListKind k = listKind(kind);
    const StockMoveDescription &d = stock_move_description(kind);
    addNameSearch(QStringLiteral("配件名称:"), QStringLiteral("pjmc"), QStringLiteral("Stock"));
    addLineFilter(QStringLiteral("配件编码:"), QStringLiteral("pjbm"));
    addChoiceFilter(QStringLiteral("车型:"), QStringLiteral("cx"), QStringLiteral("车型"));
    addChoiceFilter(QStringLiteral("产地:"), QStringLiteral("cd"), QStringLiteral("产地"));
    m_dates = addDateRange(QStringLiteral("业务日期:"), QStringLiteral("日 期 至:"));
    const QDate today = session.globals().today();
    // The range starts out as the last month up to today. Where the earlier month is shorter, Qt
    // takes its last day, so 31 March gives 28 February, or the 29th in a leap year.
    m_dates->setDefaults(today.addMonths(-1), true, today, true);

    // The button and the later check in currentRecord take the right from the same description, so
    // they cannot drift apart.
    addButton(
        k.undoCaption, QStringLiteral("undoButton"), [this] { undoRecord(); }, d.undoRight);
    addButton(
        k.deleteCaption, QStringLiteral("deleteButton"), [this] { deleteRecord(); }, d.deleteRight);
    addExportButton();
    addPrintButton();
    addStandardMenu();

    connect(this, &ListWindow::printRequested, this, [this](const QString &templateName) {
        report::print_list(this->session(), templateName, *grid(), setup().caption, this);
    });
}

std::optional<ListQuery> StockMoveListWindow::buildQuery()
{
    const StockMoveDescription &d = stock_move_description(m_kind);
    SqlFilter f = shopFilter();
    // The search is narrowed to the code of this kind, on top of the shop filter.
    f.addEquals(QStringLiteral("zvcode"), d.code);
    addBarFilters(f);
    // The date column depends on the kind, so the range is added here by hand with the name from
    // the description.
    m_dates->addTo(f, d.dateColumn);
    return selectFrom(d.table, f);
}

// Returns the id of the current record, or nothing when the right is missing, the grid is closed
// or empty, or no row is current. Callers ask for confirmation only after this, so no question
// appears without a record to act on.
std::optional<qint64> StockMoveListWindow::currentRecord(const QString &right) const
{
    // The right is checked when the command runs, not only when the window opened.
    if (!right_held(session().globals().UserRights, right))
        return std::nullopt;
    if (!grid()->isOpen() || !grid()->hasRows() || grid()->currentRow() < 0)
        return std::nullopt;
    return grid()->currentValue(QStringLiteral("id")).toLongLong();
}

void StockMoveListWindow::undoRecord()
{
    const std::optional<qint64> id = currentRecord(stock_move_description(m_kind).undoRight);
    if (!id || !msg::confirm(listKind(m_kind).undoQuestion))
        return;
    // The id was read before the question, so the record acted on is the one that was current when
    // the command started.
    auto reply = stock_move_undo(session().db(), session().globals(), m_kind, *id);
    if (!database_ok(reply))
        return;
    // An undo reports its message whether or not it was carried out, while a delete speaks up only
    // when it was refused.
    msg::notice(reply->message);
    refresh();
}

void StockMoveListWindow::deleteRecord()
{
    const std::optional<qint64> id = currentRecord(stock_move_description(m_kind).deleteRight);
    if (!id || !msg::confirm(listKind(m_kind).deleteQuestion))
        return;
    auto reply = stock_move_delete(session().db(), session().globals(), m_kind, *id);
    if (!database_ok(reply))
        return;
    if (!reply->done)
        msg::notice(reply->message);
    // Reloads after a refusal too, so the list shows the records as they are stored now.
    refresh();
}

// Reloads the grid and keeps the selection near its old place. After a failed reload or with an
// empty result, no row is selected here.
void StockMoveListWindow::refresh()
{
    const int row = grid()->currentRow();
    // The row is clamped at both ends. With no current row, -1 becomes 0 and selects the first; if
    // the last of 5 rows is gone, index 4 becomes 3.
    if (database_ok(grid()->reload(session().db())) && grid()->hasRows())
        grid()->setCurrentRow(qMin(qMax(row, 0), grid()->rowCount() - 1));
}
