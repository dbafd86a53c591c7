/*
 * Provides the common frame of windows that search the Stock table: the filter bar with a quantity
 * range, the column setup, the print handler and helpers for grid actions and the current row. A
 * search runs through query(), which validates the range, joins it with the shop and bar filters,
 * and returns the statement. On the way it stores the condition and its values in m_selection, so
 * a derived window can address the same set of rows later. The cost columns are created with the
 * window and hidden when it is first shown.
 */
#include "StockListWindow.h"

#include "CostColumns.h"
#include "DatabaseError.h"
#include "DropDownSearch.h"
#include "FooterGrid.h"
#include "Messages.h"
#include "PinyinComboBox.h"
#include "PrintJobs.h"
#include "Session.h"
#include "SqlOrder.h"

#include <QAction>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableView>

namespace {

// A quantity bound: blank → nothing; otherwise the number, or no value when it is not one.
std::optional<std::optional<double>> quantityBound(const QLineEdit *box)
{
    // The two levels of optional keep three cases apart. Blank text gives a set outer value with
    // an empty inner one, "12.5" gives both, and a lone "-" gives no outer value at all.
    const QString text = box->text().trimmed();
    if (text.isEmpty())
        return std::optional<double>();
    bool ok = false;
    // Parsed in the C locale, like the validators on the boxes, so the decimal sign is a point
    // whatever the system settings are.
    const double value = QLocale::c().toDouble(text, &ok);
    if (!ok)
        return std::nullopt;
    return std::optional<double>(value);
}

} // namespace

StockListWindow::StockListWindow(Session &session, Shell &shell, const WindowTable &windows,
                                 const ListWindowSetup &setup, const QStringList &costFields,
                                 QWidget *parent)
    : ListWindow(session, setup, parent), m_opener(session, shell, windows, this)
{
    setFiltersPerRow(4);
    addNameSearch(QStringLiteral("配件名称:"), QStringLiteral("pjmc"), QStringLiteral("Stock"),
                  QStringLiteral("1=1"));
    addLineFilter(QStringLiteral("配件编码:"), QStringLiteral("pjbm"));
    addLineFilter(QStringLiteral("条形码:"), QStringLiteral("txm"));
    addChoiceFilter(QStringLiteral("车型品牌:"), QStringLiteral("cxpp"),
                    QStringLiteral("车型品牌"));
    addChoiceFilter(QStringLiteral("车型:"), QStringLiteral("cx"), QStringLiteral("车型"));
    addChoiceFilter(QStringLiteral("产地:"), QStringLiteral("cd"), QStringLiteral("产地"));
    addChoiceFilter(QStringLiteral("配件分类:"), QStringLiteral("pjfl"),
                    QStringLiteral("配件分类"));
    addChoiceFilter(QStringLiteral("仓库:"), QStringLiteral("ck"), QStringLiteral("仓库"));
    addChoiceFilter(QStringLiteral("货位:"), QStringLiteral("hw"), QStringLiteral("货位"));
    addLineFilter(QStringLiteral("通用车型:"), QStringLiteral("tycx"));
    addLineFilter(QStringLiteral("配件规格:"), QStringLiteral("pjgg"));
    // The quantity range is not a column filter: the search reads it itself. Its two boxes
    // stay together on one row of the bar, whatever comes before them.
    auto *range = new QWidget;
    range->setObjectName(QStringLiteral("sl_range"));
    auto *rangeLayout = new QHBoxLayout(range);
    rangeLayout->setContentsMargins(0, 0, 0, 0);
    m_slFrom = new QLineEdit(range);
    m_slFrom->setObjectName(QStringLiteral("sl_from"));
    m_slTo = new QLineEdit(range);
    m_slTo->setObjectName(QStringLiteral("sl_to"));
    auto *to = new QLabel(QStringLiteral("至:"), range);
    to->setBuddy(m_slTo);
    rangeLayout->addWidget(m_slFrom, 1);
    rangeLayout->addWidget(to);
    rangeLayout->addWidget(m_slTo, 1);
    addFilter(QStringLiteral("库存数量:"), range);
    // addFilter was handed only the container, so the boxes inside it are registered one by one.
    registerFilter(m_slFrom);
    registerFilter(m_slTo);
    for (QLineEdit *box : {m_slFrom, m_slTo}) {
        // A validator still lets unfinished input such as "-" stand in the box, so query() has to
        // check the text again.
        auto *v = new QDoubleValidator(box);
        v->setLocale(QLocale::c());
        v->setNotation(QDoubleValidator::StandardNotation);
        box->setValidator(v);
        box->setAlignment(Qt::AlignRight);
    }

    m_cost = new CostColumns(session.globals(), grid(), costFields);
    // With this policy Qt builds the context menu from the view's own actions, in the order
    // addGridAction adds them.
    grid()->view()->setContextMenuPolicy(Qt::ActionsContextMenu);

    connect(this, &ListWindow::printRequested, this, [this](const QString &templateName) {
        report::print_list(this->session(), templateName, *grid(), QStringLiteral("库存清单"),
                           this);
    });
    // The search gets its statement from query() through this callback; the class does not
    // override buildQuery.
    setQueryBuilder([this] { return query(); });
}

// Both variants share one column order. withCostAmount decides whether jhje gets a column of its
// own or is only summed beneath the origin column.
ListWindowSetup StockListWindow::stockSetup(const QString &className, const QString &caption,
                                            const QString &layoutIni, bool withCostAmount)
{
    QList<GridColumn> columns = {
        GridColumn("pjbm", "配件编码", 14).total(), GridColumn("pjmc", "配件名称", 16),
        GridColumn("cx", "车型"),
        // The editing window sums the cost amounts under the origin,
        // while the cost price is shown.
        withCostAmount
            ? GridColumn("cd", "产地")
            : GridColumn("cd", "产地")
                  .sumOf(QStringLiteral("jhje"), QStringLiteral("0.00"), QStringLiteral("jhdj")),
        GridColumn("dw", "单位", 5), GridColumn("sl", "数量", 8),
        GridColumn("jhdj", "进货单价").money()};
    if (withCostAmount)
        columns.append(GridColumn("jhje", "进货金额").money());
    columns += {GridColumn("xsdj", "销售单价").money(),
                GridColumn("pfdj", "批发单价").money(),
                GridColumn("dbdj", "调拨单价").money(),
                GridColumn("ycdj", "原厂单价").money(),
                GridColumn("wbdj", "外币单价").money(),
                GridColumn("sl_hjs", "坏件数", 7),
                GridColumn("sl_tcs", "调仓数", 7),
                GridColumn("ck", "仓库"),
                GridColumn("hw", "货位"),
                GridColumn("pjgg", "配件规格"),
                GridColumn("ycbm", "原厂编码", 12),
                GridColumn("tyjh", "通用件号", 12),
                GridColumn("tycx", "通用车型", 12),
                GridColumn("txm", "条型码", 14),
                GridColumn("kcsx", "上限", 7),
                GridColumn("kcxx", "下限", 7),
                GridColumn("pjbz", "配件备注", 20)};
    ListWindowSetup s;
    s.className = className;
    s.caption = caption;
    s.templateName = QStringLiteral("kc");
    s.layoutIni = layoutIni;
    s.columns = columns;
    s.shortcutNotice = QStringList{QStringLiteral(" 1. 查询                  F1                  "),
                                   QStringLiteral(" 2. 清除                  Alt+C"),
                                   QStringLiteral(" 3. 关闭窗口              Esc"),
                                   QStringLiteral(" 4. 锁定系统              Win+Del"),
                                   QStringLiteral(" 5. 强制退出              Win+F4")}
                           .join(QStringLiteral("\n\n"));
    return s;
}

QString StockListWindow::selectedColumns()
{
    // jhje has to be selected even where it has no column, because the sum under the origin reads
    // it. Likewise id is never a grid column here, but currentId() depends on it.
    return QStringLiteral(
        "id, pjbm, pjmc, pjmc_jm, pjmc_wbjm, cxpp, cx, cd, dw, sl, jhdj, jhje, xsdj, pfdj, dbdj, "
        "ycdj, wbdj, sl_hjs, sl_tcs, ck, hw, pjfl, pjgg, ycbm, tyjh, tycx, txm, kcsx, kcxx, pjbz");
}

void StockListWindow::firstShow()
{
    ListWindow::firstShow();
    // The cost columns start out hidden; costColumns() gives access to the object that controls
    // them.
    m_cost->hide();
}

// Returns no query when a bound is not a number, and then leaves m_selection at the previous
// search.
std::optional<ListQuery> StockListWindow::query()
{
    const auto from = quantityBound(m_slFrom);
    const auto to = quantityBound(m_slTo);
    if (!from || !to) {
        // If the first bound parsed, the second must be the bad one; if both are bad, the focus
        // goes to the first.
        msg::notice(QStringLiteral("无效的库存数量,请重新输入！"));
        (from ? m_slTo : m_slFrom)->setFocus();
        return std::nullopt;
    }
    SqlFilter f = shopFilter();
    f.add(QStringLiteral("bs = '0'"));
    addBarFilters(f);
    // The first star reaches the parsed bound, the second its number. From 5 to 10 lists
    // quantities 5 to 10 with both ends included, 5 in the first box alone lists exactly 5, and 10
    // in the second box alone lists everything up to 10. With both blank no quantity condition is
    // added.
    if (*from && *to)
        f.add(QStringLiteral("sl BETWEEN ? AND ?"), {**from, **to});
    else if (*from)
        f.add(QStringLiteral("sl = ?"), {**from});
    else if (*to)
        f.add(QStringLiteral("sl <= ?"), {**to});
    // Must follow the last change to f, so that the stored condition and values are the ones the
    // statement below uses. The values stay in the order of the placeholders.
    m_selection = StockSelection{f.condition(), f.values()};
    return ListQuery{QStringLiteral("SELECT ") + selectedColumns() + QStringLiteral(" FROM Stock") +
                         f.where() + QStringLiteral(" ORDER BY id DESC"),
                     f.values()};
}

bool StockListWindow::hasCurrentRow() const
{
    return grid()->isOpen() && grid()->hasRows() && grid()->currentRow() >= 0;
}

int StockListWindow::currentId() const
{
    // 0 stands for "no current row", so callers should test for it before using the id.
    return hasCurrentRow() ? grid()->currentValue(QStringLiteral("id")).toInt() : 0;
}

QAction *StockListWindow::addGridAction(const QString &text, const QString &objectName,
                                        std::function<void()> onTrigger)
{
    // The view owns the action, so it lives as long as the grid it belongs to.
    auto *a = new QAction(text, grid()->view());
    a->setObjectName(objectName);
    connect(a, &QAction::triggered, this, [onTrigger = std::move(onTrigger)] { onTrigger(); });
    grid()->view()->addAction(a);
    return a;
}

void StockListWindow::saveLayout()
{
    if (!grid()->saveLayout())
        msg::error(QStringLiteral("个性设置无法保存到文件：") + grid()->layoutFile());
}

void StockListWindow::resetLayout()
{
    grid()->resetLayout();
}
