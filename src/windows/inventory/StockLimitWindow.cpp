/*
 * Shows the shop's Stock rows whose quantity lies beyond a limit, together with the size of the
 * gap. One table of words per limit supplies the titles, the difference expression and the
 * condition, so the columns and the query cannot disagree about which limit is meant. The window
 * may run its search by itself when first shown.
 */
#include "StockLimitWindow.h"

#include "PrintJobs.h"
#include "Session.h"
#include "SqlFilter.h"

namespace {

struct LimitWords
{
    // The two tables below fill these by position. All are plain strings, so a swapped pair would
    // still compile.
    const char *className, *caption, *listTitle, *limitField, *limitTitle, *differenceTitle,
        *difference, *condition;
};

const LimitWords &wordsOf(StockLimit limit)
{
    // The comparison is strict: with a lower limit of 10, a quantity of 10 is not listed, while a
    // quantity of 4 is listed with a difference of 6.
    static const LimitWords shortage{
        "TForm_kc_kcqhcx", "库存缺货查询", "库存缺货清单", "kcxx",
        "库存下限",        "缺货差值",     "kcxx - sl",    "sl < kcxx"};
    static const LimitWords overstock{
        "TForm_kc_kcjycx", "库存积压查询", "库存积压清单", "kcsx",
        "库存上限",        "积压差值",     "sl - kcsx",    "sl > kcsx"};
    return limit == StockLimit::Shortage ? shortage : overstock;
}

ListWindowSetup setupOf(StockLimit limit)
{
    const LimitWords &w = wordsOf(limit);
    ListWindowSetup s;
    s.className = QString::fromLatin1(w.className);
    // Captions and titles hold Chinese text and need UTF-8 decoding; class names, fields and
    // expressions are ASCII, so Latin-1 is enough for them.
    s.caption = QString::fromUtf8(w.caption);
    s.templateName = QStringLiteral("kc");
    s.columns = {
        GridColumn("pjbm", "配件编码", 14).total(),
        GridColumn("pjmc", "配件名称", 16).count(),
        GridColumn("cx", "车型"),
        GridColumn("cd", "产地"),
        GridColumn("dw", "单位", 5),
        GridColumn("sl", "数量", 8).sum(),
        GridColumn(w.limitField, w.limitTitle, 8),
        GridColumn(QStringLiteral("jjcz"), QString::fromUtf8(w.differenceTitle), 8)
            .sum()
            .selectedAs(QString::fromLatin1(w.difference)),
        GridColumn("jhdj", "进货单价").money(),
        GridColumn("xsdj", "销售单价").money(),
        GridColumn("pfdj", "批发单价").money(),
        GridColumn("ck", "仓库"),
        GridColumn("hw", "货位"),
        GridColumn("pjbz", "配件备注", 16),
    };
    return s;
}

} // namespace

StockLimitWindow::StockLimitWindow(Session &session, StockLimit limit, bool searchAtOnce,
                                   QWidget *parent)
    : ListWindow(session, setupOf(limit), parent), m_limit(limit), m_searchAtOnce(searchAtOnce)
{
    addNameSearch(QStringLiteral("配件名称:"), QStringLiteral("pjmc"), QStringLiteral("Stock"));
    addLineFilter(QStringLiteral("配件编码:"), QStringLiteral("pjbm"));
    addChoiceFilter(QStringLiteral("仓库:"), QStringLiteral("ck"), QStringLiteral("仓库"));
    addExportButton();
    addPrintButton();
    addStandardMenu();
    const QString title = QString::fromUtf8(wordsOf(limit).listTitle);
    connect(this, &ListWindow::printRequested, this, [this, title](const QString &templateName) {
        report::print_list(this->session(), templateName, *grid(), title, this);
    });
}

std::optional<ListQuery> StockLimitWindow::buildQuery()
{
    SqlFilter f = shopFilter();
    f.add(QString::fromLatin1(wordsOf(m_limit).condition));
    addBarFilters(f);
    // Sorting by id after the name gives parts with equal names a fixed order.
    return selectFrom(QStringLiteral("Stock"), f, QStringLiteral("pjmc, id"));
}

void StockLimitWindow::firstShow()
{
    // The base class finishes its own first showing before the search starts.
    ListWindow::firstShow();
    if (m_searchAtOnce)
        search();
}
