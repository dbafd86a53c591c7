/*
 * Builds and runs the sales-side list and history windows: one class serves six list kinds, chosen
 * by a SalesList value fixed at construction. That value first picks caption, columns and print
 * template in setupOf, then decides which filters, buttons and grids the constructor adds. A
 * search goes through buildQuery, which turns the filter state into SQL over the document headers
 * or over a view of document lines; the customer history instead calls a stored procedure and
 * fills the grid itself. Printing and the urgent-cost change work on the grid's current row, so
 * they depend on the fields that the query selects.
 */
#include "SalesHistoryWindow.h"

#include "CostColumns.h"
#include "DatabaseError.h"
#include "DateRange.h"
#include "DropDownSearch.h"
#include "FooterGrid.h"
#include "Globals.h"
#include "Messages.h"
#include "PrintJobs.h"
#include "Procedures.h"
#include "SalesHistory.h"
#include "Session.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlRecord>
#include <QVBoxLayout>

namespace {

// The kinds of sales-side documents with the words of their lists.
struct KindWords
{
    // Compared with the first two letters of a document number or with the requested kind; plain
    // Latin-1, while the other words are UTF-8 and have to be read with QString::fromUtf8.
    const char *prefix;
    const char *word;    // 销售, 预售, 报价, 调拨, 退货
    const char *list;    // 销售清单, 预售清单, ...
    const char *name;    // 销售单, 预售单, ...
    const char *pending; // what the saved list's print adds: 未出库, 未报价, ...
};
// The order matters twice: the first entry is the fallback of wordsOf, and the part history offers
// its kind boxes in this order.
constexpr KindWords kKinds[] = {{"XS", "销售", "销售清单", "销售单", "未出库"},
                                {"YS", "预售", "预售清单", "预售单", "未出库"},
                                {"BJ", "报价", "报价清单", "报价单", "未报价"},
                                {"DB", "调拨", "销售调拨清单", "销售调拨单", "未调拨"},
                                {"XT", "退货", "销售退货清单", "销售退货单", "未退货"}};

// An unknown or empty prefix gives the words of XS, so callers need no check. The comparison is
// case-sensitive, which is why listTitle upper-cases its prefix first. The reference points into
// the constant table and stays valid.
const KindWords &wordsOf(const QString &prefix)
{
    for (const KindWords &k : kKinds)
        if (prefix == QLatin1String(k.prefix))
            return k;
    return kKinds[0];
}

// Columns of the three header lists. With byNumber the list gains the transfer mark and the
// separate money columns; without it a single sales amount stands in their place.
QList<GridColumn> headerColumns(bool byNumber)
{
    QList<GridColumn> c;
    // The database turns the stored mark into a symbol: NULL counts as '0' and shows ○, '1' shows
    // ◑, '2' shows ●, and another value shows blank. The constructor hides this column unless the
    // list is for quotations.
    if (byNumber)
        c << GridColumn("bj_bs", " ", 3)
                 .aligned(ColumnAlign::Center)
                 .selectedAs(QStringLiteral("CASE COALESCE(bj_bs, '0') WHEN '0' THEN '○' WHEN "
                                            "'1' THEN '◑' WHEN '2' THEN '●' ELSE '' END"));
    c << GridColumn("zvdate", "业务日期").total() << GridColumn("zvcode", "业务单号", 16).count()
      << GridColumn("khmc", "客户名称", 16) << GridColumn("fkfs", "付款方式")
      << GridColumn("fplx", "发票类型");
    if (byNumber)
        c << GridColumn("C_xsje", "配件金额").money().sum()
          << GridColumn("C_sfje", "实收金额").money().sum()
          << GridColumn("C_sfje_kd", "开单金额").money().sum()
          << GridColumn("C_ysf", "运费").money().sum() << GridColumn("C_yh", "优惠").money().sum();
    else
        c << GridColumn("C_xsje", "销售金额").money().sum();
    c << GridColumn("szzh", "收款帐户") << GridColumn("zdy", "制单员")
      << GridColumn("ywy", "业务员") << GridColumn("fhfs", "发货方式")
      << GridColumn("dbfs", "打包方式") << GridColumn("hkrq", "追款日期")
      << GridColumn("djbz", "单据备注", 20);
    return c;
}

// Columns of the detail grid below a header list. The fields have to agree with the SELECT that
// the constructor gives that grid, including sl_r and sl_w, which both add only for byNumber.
QList<GridColumn> lineColumns(bool byNumber)
{
    QList<GridColumn> c{GridColumn("pjbm", "配件编码").total(),
                        GridColumn("pjmc", "配件名称", 14).count(),
                        GridColumn("cx", "车型"),
                        GridColumn("cd", "产地"),
                        GridColumn("dw", "单位", 6),
                        GridColumn("ck", "仓库"),
                        GridColumn("hw", "货位"),
                        GridColumn("sl", "数量", 8).sum()};
    if (byNumber)
        c << GridColumn("sl_r", "己转数", 8) << GridColumn("sl_w", "未转数", 8);
    c << GridColumn("jhdj", "进货单价").money() << GridColumn("jhje", "进货金额").money().sum()
      << GridColumn("xsdj", "销售单价").money() << GridColumn("xsje", "销售金额").money().sum()
      << GridColumn("kddj", "开单单价").money() << GridColumn("kdje", "开单金额").money().sum()
      << GridColumn("pjgg", "配件规格") << GridColumn("pjbz", "配件备注", 16);
    return c;
}

// Columns of the lists that show one row per document line. With byLine two more fields, cx and
// cd, follow the part name; the part and customer histories go without them.
QList<GridColumn> historyColumns(bool byLine)
{
    QList<GridColumn> c{GridColumn("zvdate", "业务日期").total(),
                        GridColumn("zvcode", "业务单号", 16),
                        GridColumn("khmc", "客户名称", 16).count(),
                        GridColumn("lxdh", "联系电话", 12),
                        GridColumn("pjbm", "配件编码"),
                        GridColumn("pjmc", "配件名称", 14)};
    if (byLine)
        c << GridColumn("cx", "车型") << GridColumn("cd", "产地");
    c << GridColumn("sl", "数量", 8).sum() << GridColumn("jhdj", "进货单价").money()
      << GridColumn("jhje", "进货金额").money().sum() << GridColumn("xsdj", "销售单价").money()
      << GridColumn("xsje", "销售金额").money().sum() << GridColumn("kddj", "开单单价").money()
      << GridColumn("kdje", "开单金额").money().sum() << GridColumn("dw", "单位", 6)
      << GridColumn("ck", "仓库") << GridColumn("hw", "货位") << GridColumn("pjgg", "配件规格")
      << GridColumn("pjbz", "配件备注", 16);
    return c;
}

// A free function because its result is an argument of the base-class constructor, which runs
// before m_list and m_request are set; it must therefore work from its parameters alone.
ListWindowSetup setupOf(SalesList list, const SalesListRequest &r)
{
    ListWindowSetup s;
    // A caption in the request wins; otherwise it is derived from the list and kind, e.g. Saved
    // with YS gives "未预售单据查询(保存)".
    s.caption = r.caption.isEmpty() ? sales_list_caption(list, r.kind) : r.caption;
    switch (list) {
    case SalesList::ByNumber:
        s.className = QStringLiteral("TForm_xs_xsd_ls_dh");
        s.columns = headerColumns(true);
        s.templateName = QStringLiteral("xsqd");
        break;
    case SalesList::Pending:
    case SalesList::Saved:
        s.className = list == SalesList::Pending ? QStringLiteral("TForm_xs_xsd_ls_sh")
                                                 : QStringLiteral("TForm_xs_xsd_ls_bc");
        s.columns = headerColumns(false);
        s.templateName = QStringLiteral("xsqd");
        break;
    case SalesList::ByLine:
        s.className = QStringLiteral("TForm_xs_xsd_ls_mx");
        s.columns = historyColumns(true);
        s.templateName = QStringLiteral("xsqd_mx");
        break;
    case SalesList::PartHistory:
        s.className = QStringLiteral("TForm_xs_lscx_mx");
        s.columns = historyColumns(false);
        s.templateName = QStringLiteral("xsqd_mx");
        break;
    case SalesList::CustomerHistory:
        s.className = QStringLiteral("TForm_xs_lscx_mx_kh");
        s.columns = historyColumns(false);
        s.templateName = QStringLiteral("xsqd_mx");
        break;
    }
    return s;
}

// The object name is set along with the caption so that each button can be found by name,
// independent of its displayed text.
QRadioButton *radio(const QString &caption, const QString &name, QWidget *parent)
{
    auto *r = new QRadioButton(caption, parent);
    r->setObjectName(name);
    return r;
}

} // namespace

// The two histories have a fixed caption whatever the kind, while the others build theirs around
// the kind's word: ByNumber with BJ gives "报价历史(单号)查询". An unknown kind reads as XS through
// wordsOf.
QString sales_list_caption(SalesList list, const QString &kind)
{
    const QString word = QString::fromUtf8(wordsOf(kind).word);
    switch (list) {
    case SalesList::ByNumber:
        return word + QStringLiteral("历史(单号)查询");
    case SalesList::ByLine:
        return word + QStringLiteral("历史(明细)查询");
    case SalesList::Pending:
        return word + QStringLiteral("单据查询(待审核)");
    case SalesList::Saved:
        return QStringLiteral("未") + word + QStringLiteral("单据查询(保存)");
    case SalesList::PartHistory:
    case SalesList::CustomerHistory:
        return QStringLiteral("销售历史查询");
    }
    return {};
}

// The order of the steps counts: filters and option buttons come first, then the commands, then
// the detail grid and cost columns, and last the values from the request, which need the filter
// boxes to exist.
SalesHistoryWindow::SalesHistoryWindow(Session &session, SalesList list,
                                       const SalesListRequest &request, QWidget *parent)
    : DocumentListWindow(session, setupOf(list, request), parent), m_list(list), m_request(request)
{
    const bool customer = list == SalesList::CustomerHistory;
    const bool lines = list == SalesList::ByLine || list == SalesList::PartHistory || customer;
    m_party = addPartyFilter(QStringLiteral("客户名称:"), QStringLiteral("khmc"),
                             QStringLiteral("Customer"));
    if (!customer) {
        if (list != SalesList::ByLine)
            addLineFilter(QStringLiteral("业务单号:"), QStringLiteral("zvcode"));
        if (headerList()) {
            addChoiceFilter(QStringLiteral("付款方式:"), QStringLiteral("fkfs"),
                            QStringLiteral("付款方式"));
            addChoiceFilter(QStringLiteral("发票类型:"), QStringLiteral("fplx"),
                            QStringLiteral("发票类型"));
        }
        addLineFilter(QStringLiteral("制单员:"), QStringLiteral("zdy"));
        addLineFilter(QStringLiteral("业务员:"), QStringLiteral("ywy"));
    }
    if (lines) {
        // The customer history passes these two to its procedure itself.
        if (customer) {
            // These boxes are plain inputs without a database field. Their object names are the
            // link to customerHistory, which looks them up with findChild, so renaming one here
            // means renaming it there.
            auto *name = new QLineEdit;
            name->setObjectName(QStringLiteral("pjmc"));
            addFilter(QStringLiteral("配件名称:"), name);
            auto *code = new QLineEdit;
            code->setObjectName(QStringLiteral("pjbm"));
            addFilter(QStringLiteral("配件编码:"), code);
        } else {
            addNameSearch(QStringLiteral("配件名称:"), QStringLiteral("pjmc"),
                          QStringLiteral("Stock"));
            addLineFilter(QStringLiteral("配件编码:"), QStringLiteral("pjbm"));
            addChoiceFilter(QStringLiteral("车型品牌:"), QStringLiteral("cxpp"),
                            QStringLiteral("车型品牌"));
            addChoiceFilter(QStringLiteral("车型:"), QStringLiteral("cx"), QStringLiteral("车型"));
            addChoiceFilter(QStringLiteral("仓库:"), QStringLiteral("ck"), QStringLiteral("仓库"));
        }
    }
    if (!customer) {
        // The customer history has no date range, so m_dates may be used only on paths that
        // exclude it; buildQuery leaves early for that list.
        m_dates = addDateRange(QStringLiteral("业务日期:"), QStringLiteral("日 期 至:"));
        const QDate today = session.globals().today();
        // The range starts one calendar month back from the session's date. Qt clamps a day that
        // does not exist, so 31 March gives the last day of February.
        m_dates->setDefaults(today.addMonths(-1), true, today, true);
    }

    auto *options = new QHBoxLayout;
    if (list == SalesList::ByNumber && request.kind != u"BJ") {
        // The position in this list is the value cast to PaymentState in buildQuery, so the order
        // has to follow that enumeration. Position 0 means all and adds no condition. Quotations
        // get no payment choice.
        m_states = {radio(QStringLiteral("全部"), QStringLiteral("R_all"), this),
                    radio(QStringLiteral("己结款"), QStringLiteral("R_paid"), this),
                    radio(QStringLiteral("未结款"), QStringLiteral("R_unpaid"), this),
                    radio(QStringLiteral("结款未付清"), QStringLiteral("R_partial"), this)};
    }
    if (list == SalesList::ByLine) {
        // buildQuery reads these by position: 0 adds no condition, 1 leaves urgent parts out, 2
        // keeps only them.
        m_urgents = {radio(QStringLiteral("全部配件"), QStringLiteral("R_jj_all"), this),
                     radio(QStringLiteral("不含急件"), QStringLiteral("R_jj_no"), this),
                     radio(QStringLiteral("只含急件"), QStringLiteral("R_jj_only"), this)};
    }
    // At most one of the two lists is filled, since they belong to different list kinds. Radio
    // buttons under one parent exclude each other in Qt, so no button group is needed.
    for (QRadioButton *r : m_states + m_urgents)
        options->addWidget(r);
    if (!m_states.isEmpty() || !m_urgents.isEmpty()) {
        (m_states.isEmpty() ? m_urgents : m_states).first()->setChecked(true);
        options->addStretch();
        bodyLayout()->insertLayout(0, options);
    } else {
        // The layout was never inserted anywhere, so it has no owner that would free it.
        delete options;
    }
    if (list == SalesList::PartHistory) {
        QList<std::pair<QString, QString>> kinds;
        for (const KindWords &k : kKinds)
            kinds.append({QString::fromLatin1(k.prefix), QString::fromUtf8(k.word)});
        // The test gives false for BJ unless the request allows quotations, and true for the other
        // four kinds.
        addKindBoxes(kinds, [&request](const QString &prefix) {
            return prefix != u"BJ" || request.quotations;
        });
    }

    if (list == SalesList::ByNumber) {
        addButton(QStringLiteral("打印单据"), QStringLiteral("But_dy"),
                  [this] { printDocument(false); });
        addButton(QStringLiteral("打印财务单"), QStringLiteral("But_cwd"),
                  [this] { printDocument(true); });
    }
    if (list == SalesList::ByLine)
        addButton(QStringLiteral("急件成本"), QStringLiteral("But_jjcb"),
                  [this] { changeUrgentCost(); });
    addExportButton();
    addPrintButton();

    addExactMatchItem();
    if (list == SalesList::ByNumber) {
        addDesignItem(QStringLiteral("2.设计报表(单据)"), QStringLiteral("xsd"));
        addDesignItem(QStringLiteral("3.设计报表(清单)"), QStringLiteral("xsqd"));
    } else {
        // Lists other than ByNumber print with one template, so the design item opens the same one
        // that printList uses.
        addDesignItem(QStringLiteral("2.设计报表"), setup().templateName);
    }
    addToggleItem(QStringLiteral("连续纸打印"), !headerList() && list != SalesList::ByLine)
        ->setObjectName(QStringLiteral("N_lxz"));
    addShortcutItem(QStringLiteral("常用快捷键"));
    addCloseItem(QStringLiteral("关闭 (Esc)"));

    const QStringList cost{QStringLiteral("jhdj"), QStringLiteral("jhje")};
    if (headerList()) {
        const bool byNumber = list == SalesList::ByNumber;
        const bool quotations = request.kind == u"BJ";
        // Header rows carry no parts, so a second grid shows the lines of one document. Its query
        // binds the shop code and the document number in the order of the two placeholders. The
        // lambda goes through this->session() because the constructor's parameter of that name is
        // not captured.
        FooterGrid *detail = addDetailGrid(
            QStringLiteral("GridEh_mx"), lineColumns(byNumber), [this, byNumber](const QString &n) {
                return ListQuery{
                    QStringLiteral("SELECT id, pjbm, pjmc, cx, cd, dw, ck, hw, sl, ") +
                        (byNumber ? QStringLiteral("sl_r, sl_w, ") : QString()) +
                        QStringLiteral("jhdj, jhje, xsdj, xsje, kddj, kdje, pjgg, pjbz FROM "
                                       "SalesList WHERE oper_zv = ? AND zvcode = ? ORDER BY id"),
                    {this->session().globals().ShopCode, n}};
            });
        if (byNumber) {
            // Transfer quantities matter only when quotations are turned into other documents, so
            // other kinds hide them. The columns are still built and selected, which keeps one
            // query for all kinds.
            detail->setColumnHidden(QStringLiteral("sl_r"), !quotations);
            detail->setColumnHidden(QStringLiteral("sl_w"), !quotations);
            grid()->setColumnHidden(QStringLiteral("bj_bs"), !quotations);
            if (quotations) {
                auto *legend = new QLabel(
                    QStringLiteral("○－全部未转入    ◑－部分未转入    ●－全部己转入"), this);
                legend->setObjectName(QStringLiteral("transferLegend"));
                // Inserting at count() - 1 puts the legend just before the item that is last in
                // the body layout at this moment.
                bodyLayout()->insertWidget(bodyLayout()->count() - 1, legend);
            }
        }
        // The purchase price and amount are fields of document lines: in a header list they sit in
        // the detail grid, in the other lists in the main grid.
        m_cost = new CostColumns(session.globals(), detail, cost);
    } else {
        m_cost = new CostColumns(session.globals(), grid(), cost);
        // The histories called from a document window show cost prices as that window did, or
        // whenever no cost-price password is in use.
        if (list != SalesList::ByLine && (request.costShown.value_or(false) ||
                                          session.globals().param(QStringLiteral("cbjbs")) != u"1"))
            m_cost->show();
    }
    // Qt's parent ownership deletes the object together with the window.
    m_cost->setParent(this);

    prefill(request.pjbm, request.pjmc, request.number);
    if (!request.khmc.isEmpty())
        m_party->setText(request.khmc);
    if (request.atOnce)
        searchWhenShown(true);
}

// Decides which table is searched, how the customer name is matched and whether there is a detail
// grid. It reads m_list, so it may be called in the constructor's body but not while the base
// class is being built.
bool SalesHistoryWindow::headerList() const
{
    return m_list == SalesList::ByNumber || m_list == SalesList::Pending ||
           m_list == SalesList::Saved;
}

void SalesHistoryWindow::clearFilters()
{
    // The base class does not know the option buttons, so they are put back here. Checking the
    // first one unchecks its neighbours; empty groups are skipped because first() needs an
    // element.
    DocumentListWindow::clearFilters();
    for (const QList<QRadioButton *> &group : {m_states, m_urgents})
        if (!group.isEmpty())
            group.first()->setChecked(true);
}

// Returns the search statement with its bound values, or nothing when there is no statement to
// run: for the customer history, whose rows are placed in the grid directly, and for a part
// history when addTickedKinds returns false.
std::optional<ListQuery> SalesHistoryWindow::buildQuery()
{
    if (m_list == SalesList::CustomerHistory) {
        customerHistory();
        return std::nullopt;
    }
    // Conditions and their values are collected together in one filter, so the placeholders in
    // where() and the list from values() keep the same order.
    SqlFilter f = shopFilter();
    switch (m_list) {
    case SalesList::ByNumber:
        // kd_bs holds the state of a document: 1 is saved, 2 waits for approval, and this list
        // takes 3 and 4. The three header lists therefore never show the same document at once.
        f.add(QStringLiteral("kd_bs IN ('3', '4')"));
        addKind(f, m_request.kind);
        // Starts at 1 because the first button means all. With the third button checked, i is 2
        // and the condition for PaymentState(2) is added. For quotations the list is empty and the
        // loop does not run.
        for (int i = 1; i < m_states.size(); ++i)
            if (m_states.at(i)->isChecked())
                f.add(payment_state_condition(PaymentState(i)));
        break;
    case SalesList::Pending:
        f.addEquals(QStringLiteral("kd_bs"), QStringLiteral("2"));
        addKind(f, m_request.kind);
        break;
    case SalesList::Saved:
        f.addEquals(QStringLiteral("kd_bs"), QStringLiteral("1"));
        addKind(f, m_request.kind);
        break;
    case SalesList::ByLine:
        addKind(f, m_request.kind);
        // The value *JJ* in hw marks an urgent part. Without COALESCE a line whose hw is NULL
        // would drop out, since comparing NULL with <> is not true in SQL.
        if (m_urgents.at(1)->isChecked())
            f.add(QStringLiteral("COALESCE(hw, '') <> '*JJ*'"));
        else if (m_urgents.at(2)->isChecked())
            f.addEquals(QStringLiteral("hw"), QStringLiteral("*JJ*"));
        break;
    case SalesList::PartHistory:
        if (!addTickedKinds(f))
            return std::nullopt;
        break;
    case SalesList::CustomerHistory:
        break;
    }
    // Header lists search the Sales table and pass its name to the party filter; line lists match
    // the customer name as an ordinary field of the view.
    if (headerList())
        addPartyNameFilter(f, QStringLiteral("Sales"), QStringLiteral("khmc"), m_party->text());
    else
        addNameFilter(f, QStringLiteral("khmc"), m_party->text());
    addBarFilters(f);
    m_dates->addTo(f, QStringLiteral("zvdate"));

    // id and zvcode are asked for whatever the visible columns are: the result is sorted by id,
    // changeUrgentCost reads id from the row, and printing reads zvcode.
    const QString select = selectList({QStringLiteral("id"), QStringLiteral("zvcode")});
    const QString table =
        headerList() ? QStringLiteral("Sales") : QStringLiteral("V_Sales_SalesList_inner");
    return ListQuery{QStringLiteral("SELECT ") + select + QStringLiteral(" FROM ") + table +
                         f.where() + QStringLiteral(" ORDER BY id DESC"),
                     f.values()};
}

// Runs the stored procedure for one customer and shows its rows. A missing customer name or a
// database error returns false before the grid is touched, so this method leaves earlier rows in
// place. buildQuery ignores the result.
bool SalesHistoryWindow::customerHistory()
{
    const QString customer = m_party->text().trimmed();
    if (customer.isEmpty()) {
        msg::notice(QStringLiteral("【客户名称】为必选条件,必须输入！"));
        m_party->setFocus();
        return false;
    }
    // The part name and code go to the procedure as typed, untrimmed, unlike the customer name;
    // the window's exact-match choice goes along with them.
    procedures::PartFilter part;
    part.pjmc = findChild<QLineEdit *>(QStringLiteral("pjmc"))->text();
    part.pjbm = findChild<QLineEdit *>(QStringLiteral("pjbm"))->text();
    part.exact = exactMatch();
    auto rows =
        procedures::PR_SalesList_LSCX(session().db(), session().globals().ShopCode, customer, part);
    if (!database_ok(rows))
        return false;
    QStringList fields;
    QList<QVariantList> values;
    for (const QSqlRecord &r : *rows) {
        // The field names are taken once, from the first record; each row's values follow in that
        // same order.
        if (fields.isEmpty())
            for (int i = 0; i < r.count(); ++i)
                fields << r.fieldName(i);
        QVariantList row;
        for (int i = 0; i < r.count(); ++i)
            row << r.value(i);
        values << row;
    }
    // An empty result has no record to take names from, so the configured columns supply them and
    // the grid is still given a field list with no rows.
    if (fields.isEmpty())
        for (const GridColumn &c : setup().columns)
            fields << c.field;
    grid()->showRows(fields, std::move(values));
    return true;
}

// The words come from the current row's number, not from the requested kind, because a part
// history can mix kinds. A number starting with "bj" gives "报价清单" in the list by number; an empty
// number falls back to the XS words.
QString SalesHistoryWindow::listTitle() const
{
    const QString number = grid()->currentValue(QStringLiteral("zvcode")).toString();
    const KindWords &k = wordsOf(number.left(2).toUpper());
    switch (m_list) {
    case SalesList::ByNumber:
        return QString::fromUtf8(k.list);
    case SalesList::Pending:
        return QString::fromUtf8(k.name) + QStringLiteral("(待审核)");
    case SalesList::Saved:
        return QString::fromUtf8(k.name) + u'(' + QString::fromUtf8(k.pending) + u')';
    default:
        return QString::fromUtf8(k.list) + QStringLiteral("(明细)");
    }
}

// Does nothing, without a message, before the grid is open or when it has no rows. The title
// depends on the current row, see listTitle.
void SalesHistoryWindow::printList()
{
    if (!grid()->isOpen() || !grid()->hasRows())
        return;
    report::print_list(session(), setup().templateName, *grid(), listTitle(), this);
}

// Prints the document of the current row, found by its number. Both print buttons come here and
// differ only in the finance flag; without a current row nothing happens.
void SalesHistoryWindow::printDocument(bool finance)
{
    if (!grid()->hasRows() || grid()->currentRow() < 0)
        return;
    report::print_document(session(), report::DocumentSide::Sales,
                           grid()->currentValue(QStringLiteral("zvcode")).toString(), finance,
                           this);
}

void SalesHistoryWindow::changeUrgentCost()
{
    if (!grid()->hasRows() || grid()->currentRow() < 0)
        return;
    const auto typed =
        input_box(QStringLiteral("修改成本"), QStringLiteral("请输入配件的成本单价："));
    // Cancelling the box and leaving it blank both end the command silently; only text that is not
    // a number brings a message.
    if (!typed || typed->trimmed().isEmpty())
        return;
    const auto price = dialect::parseNumber(*typed);
    if (!price) {
        msg::notice(QStringLiteral("输入格式不正确，只能输入数字！"));
        return;
    }
    // The id identifies the document line in the current row, so it must be read before search()
    // replaces the rows.
    const qint64 line = grid()->currentValue(QStringLiteral("id")).toLongLong();
    if (!database_ok(urgent_cost_change(session().db(), session().globals(), line, *price)))
        return;
    // Searches again so that the grid shows the stored cost; this is reached only after the change
    // succeeded.
    search();
}
