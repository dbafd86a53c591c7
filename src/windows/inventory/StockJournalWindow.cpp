/*
 * Lists the records of the StockModRecord table either as deletions or as modifications, chosen
 * once by the deletions flag. The flag is turned into columns and captions before the base window
 * is built, and the constructor then adds filters, buttons and printing. From then on m_deletions
 * picks the edit_del value, so the query and the delete command address the same kind of record. A
 * delete is followed by a reload of the grid, which keeps the selection near the removed row.
 */
#include "StockJournalWindow.h"

#include "DatabaseError.h"
#include "Dialect.h"
#include "FooterGrid.h"
#include "Globals.h"
#include "Messages.h"
#include "PrintJobs.h"
#include "Rights.h"
#include "Session.h"
#include "SqlFilter.h"
#include "StockEditing.h"

namespace {

// Field names and titles pair up by index, and the loops in setupOf run to a fixed 6, so a price
// added here needs its title and both loops changed too. The purchase price jhdj must stay first,
// because the amount column is placed after index 0.
const char *const kPrices[] = {"jhdj", "xsdj", "pfdj", "dbdj", "ycdj", "wbdj"};
const char *const kPriceTitles[] = {"进货单价", "销售单价", "批发单价",
                                    "调拨单价", "原厂单价", "外币单价"};

ListWindowSetup setupOf(bool deletions, Engine engine)
{
    // Builds the SQL that reads a text column as a number in the dialect of the connected engine.
    // The deletion list needs it for its sums and money columns.
    const auto number = [engine](const char *column) {
        return dialect::textNumberSql(engine, QString::fromLatin1(column));
    };
    ListWindowSetup s;
    s.className = deletions ? QStringLiteral("TForm_kc_kcscgz") : QStringLiteral("TForm_kc_kcxggz");
    s.caption = deletions ? QStringLiteral("库存删除跟踪") : QStringLiteral("库存修改跟踪");
    s.templateName = deletions ? QStringLiteral("kc") : QStringLiteral("kcxggz");
    const QString verb = deletions ? QStringLiteral("删除") : QStringLiteral("修改");
    QList<GridColumn> &c = s.columns;
    c << GridColumn(QStringLiteral("zvdate"), verb + QStringLiteral("日期")).total()
      << GridColumn(QStringLiteral("zvtime"), verb + QStringLiteral("时间"), 8).count()
      << GridColumn("czy", "操作员", 8) << GridColumn("pjbm", "配件编码", 14)
      << GridColumn("pjmc", "配件名称", 16) << GridColumn("cx", "车型")
      << GridColumn("cxpp", "车型品牌") << GridColumn("cd", "产地") << GridColumn("dw", "单位", 5)
      << GridColumn("ck", "仓库") << GridColumn("hw", "货位");
    if (deletions) {
        c << GridColumn("sl", "数量", 8).sum().selectedAs(number("sl"));
        for (int i = 0; i < 6; ++i) {
            c << GridColumn(kPrices[i], kPriceTitles[i]).money().selectedAs(number(kPrices[i]));
            // The amount is computed by the query, right after the purchase price: sl 3 and jhdj
            // 12.5 give 37.5. Both factors are converted first, as the multiplication needs
            // numbers.
            if (i == 0)
                c << GridColumn("jhje", "进货金额")
                         .money()
                         .sum()
                         .selectedAs(number("sl") + QStringLiteral(" * ") + number("jhdj"));
        }
    } else {
        // The modification list takes these columns as the journal text, so it has no sum, money
        // format or amount column.
        c << GridColumn("sl", "数量", 12);
        for (int i = 0; i < 6; ++i)
            c << GridColumn(kPrices[i], kPriceTitles[i], 12);
    }
    c << GridColumn("pjfl", "配件分类") << GridColumn("pjgg", "配件规格")
      << GridColumn("tycx", "通用车型") << GridColumn("tyjh", "通用件号")
      << GridColumn("ycbm", "原厂编码") << GridColumn("txm", "条形码");
    if (deletions)
        c << GridColumn("kcsx", "库存上限").selectedAs(number("kcsx"))
          << GridColumn("kcxx", "库存下限").selectedAs(number("kcxx"));
    else
        c << GridColumn("kcsx", "库存上限") << GridColumn("kcxx", "库存下限");
    c << GridColumn("pjbz", "配件备注", 16)
      << GridColumn(QStringLiteral("xgkcyy"), verb + QStringLiteral("库存原因"), 20);
    return s;
}

} // namespace

// The setup is needed before the base object exists, so the engine is read from the session
// parameter rather than through session().
StockJournalWindow::StockJournalWindow(Session &session, bool deletions, QWidget *parent)
    : ListWindow(session, setupOf(deletions, engineOf(session.db())), parent),
      m_deletions(deletions)
{
    addNameSearch(QStringLiteral("配件名称:"), QStringLiteral("pjmc"), QStringLiteral("Stock"));
    addLineFilter(QStringLiteral("配件编码:"), QStringLiteral("pjbm"));
    addChoiceFilter(QStringLiteral("品牌:"), QStringLiteral("cxpp"), QStringLiteral("车型品牌"));
    addChoiceFilter(QStringLiteral("车型:"), QStringLiteral("cx"), QStringLiteral("车型"));
    addChoiceFilter(QStringLiteral("配件分类:"), QStringLiteral("pjfl"),
                    QStringLiteral("配件分类"));
    addChoiceFilter(QStringLiteral("产地:"), QStringLiteral("cd"), QStringLiteral("产地"));
    addChoiceFilter(QStringLiteral("仓库:"), QStringLiteral("ck"), QStringLiteral("仓库"));
    addLineFilter(QStringLiteral("条形码:"), QStringLiteral("txm"));
    // The right named here has to match the one deleteRecord checks: zv85 for deletions, zv84 for
    // modifications.
    addButton(
        QStringLiteral("删除记录"), QStringLiteral("deleteButton"), [this] { deleteRecord(); },
        deletions ? QStringLiteral("zv85") : QStringLiteral("zv84"));
    addExportButton();
    addPrintButton();
    addStandardMenu();
    const QString title = deletions ? QStringLiteral("库存删除清单") : setup().caption;
    connect(this, &ListWindow::printRequested, this, [this, title](const QString &templateName) {
        report::print_list(this->session(), templateName, *grid(), title, this);
    });
}

std::optional<ListQuery> StockJournalWindow::buildQuery()
{
    SqlFilter f = shopFilter();
    // In edit_del, '0' marks a deletion and '1' a modification. deleteRecord passes the same
    // values.
    f.addEquals(QStringLiteral("edit_del"),
                m_deletions ? QStringLiteral("0") : QStringLiteral("1"));
    addBarFilters(f);
    return selectFrom(QStringLiteral("StockModRecord"), f);
}

void StockJournalWindow::deleteRecord()
{
    // The right is checked when the command runs.
    if (!right_held(session().globals().UserRights,
                    m_deletions ? QStringLiteral("zv85") : QStringLiteral("zv84")))
        return;
    if (!grid()->isOpen() || !grid()->hasRows() || grid()->currentRow() < 0)
        return;
    if (!msg::confirm(QStringLiteral("您确定要删除此条记录吗？")))
        return;
    // Remembered before the reload so that the selection can stay in place. If the last of 5 rows
    // (index 4) is deleted, 4 rows remain and qMin(4, 3) selects index 3.
    const int row = grid()->currentRow();
    auto gone = stock_journal_delete(session().db(), session().globals(),
                                     grid()->currentValue(QStringLiteral("id")).toLongLong(),
                                     m_deletions ? QStringLiteral("0") : QStringLiteral("1"));
    // On a database error the grid is left as it was, without a reload.
    if (!database_ok(gone))
        return;
    if (database_ok(grid()->reload(session().db())) && grid()->hasRows())
        grid()->setCurrentRow(qMin(row, grid()->rowCount() - 1));
}
