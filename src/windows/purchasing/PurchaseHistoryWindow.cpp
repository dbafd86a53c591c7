/*
 * Serves six purchase lists with one window class: documents by number, pending and saved
 * documents, lines, the history of a part, and reservations. The list chosen at construction
 * decides the columns, filters, buttons and print template, and later the table and conditions of
 * the query. Lists of document headers also get a detail grid with the lines of a document.
 * Filters are created first and prefilled last, so that a search asked for at once already finds
 * the values of the request.
 */
#include "PurchaseHistoryWindow.h"

#include "DatabaseError.h"
#include "DateRange.h"
#include "DropDownSearch.h"
#include "FooterGrid.h"
#include "Messages.h"
#include "PrintJobs.h"
#include "Session.h"
#include "SqlOrder.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The kinds of purchase documents with the words of their lists.
struct KindWords
{
    // The first two letters of a document number; the request's kind is compared with the same
    // text.
    const char *prefix;
    const char *word;  // 入库, 订货, 调拨, 退货
    const char *title; // 入库清单, 订货清单, 入库调拨清单, 入库退货清单
    const char *saved; // what the saved list's print adds: 未入库, 未订货, ...
};
// The first row doubles as the fallback of wordsOf(), and the order of the rows is the order of
// the kind boxes in the part history.
constexpr KindWords kKinds[] = {{"RK", "入库", "入库清单", "未入库"},
                                {"DH", "订货", "订货清单", "未订货"},
                                {"RD", "调拨", "入库调拨清单", "未调拨"},
                                {"RT", "退货", "入库退货清单", "未退货"}};

// The comparison is exact and case sensitive. An empty or unknown prefix gets the words of the
// first row, so callers always receive a valid entry.
const KindWords &wordsOf(const QString &prefix)
{
    for (const KindWords &k : kKinds)
        if (prefix == QLatin1String(k.prefix))
            return k;
    return kKinds[0];
}

QList<GridColumn> headerColumns(bool byNumber)
{
    QList<GridColumn> c;
    // The transfer state is turned into a mark by the database: '0' becomes ○, '1' ◑, '2' ●, and
    // anything else an empty text. The constructor hides the column unless the list is one of
    // orders.
    if (byNumber)
        c << GridColumn("dh_bs", " ", 3)
                 .aligned(ColumnAlign::Center)
                 .selectedAs(QStringLiteral("CASE dh_bs WHEN '0' THEN '○' WHEN '1' THEN '◑' "
                                            "WHEN '2' THEN '●' ELSE '' END"));
    c << GridColumn("zvdate", "业务日期").total() << GridColumn("zvcode", "业务单号", 16).count()
      << GridColumn("gysmc", "供应商名称", 16) << GridColumn("fkfs", "付款方式")
      << GridColumn("fplx", "发票类型");
    // The by-number list splits the money into parts amount, paid amount, freight and discount.
    // The pending and saved lists show only "pjje", under another heading.
    if (byNumber)
        c << GridColumn("pjje", "配件金额").money().sum()
          << GridColumn("yfje", "实付金额").money().sum()
          << GridColumn("yf_je", "运费").money().sum() << GridColumn("yh_je", "优惠").money().sum();
    else
        c << GridColumn("pjje", "进货金额").money().sum();
    c << GridColumn("szzh", "收款帐户") << GridColumn("zdy", "制单员")
      << GridColumn("ywy", "业务员") << GridColumn("fhfs", "发货方式")
      << GridColumn("dbfs", "打包方式") << GridColumn("djbz", "单据备注", 20);
    return c;
}

QList<GridColumn> lineColumns(bool transferred)
{
    QList<GridColumn> c{GridColumn("pjbm", "配件编码").total(),
                        GridColumn("pjmc", "配件名称", 14).count(),
                        GridColumn("cx", "车型"),
                        GridColumn("cd", "产地"),
                        GridColumn("dw", "单位", 6),
                        GridColumn("ck", "仓库"),
                        GridColumn("hw", "货位"),
                        GridColumn("sl", "数量", 8).sum()};
    // These two columns have to agree with the detail query in the constructor, which selects sl_r
    // and sl_w under the same condition.
    if (transferred)
        c << GridColumn("sl_r", "己转入", 8) << GridColumn("sl_w", "未转入", 8);
    c << GridColumn("jhdj", "进货单价").money() << GridColumn("jhje", "进货金额").money().sum()
      << GridColumn("xsdj", "销售单价").money() << GridColumn("pfdj", "批发单价").money()
      << GridColumn("dbdj", "调拨单价").money() << GridColumn("ycdj", "原厂单价").money()
      << GridColumn("wbdj", "外币单价").money() << GridColumn("pjgg", "配件规格")
      << GridColumn("pjfl", "配件分类") << GridColumn("cxpp", "车型品牌")
      << GridColumn("tycx", "通用车型") << GridColumn("ycbm", "原厂编码")
      << GridColumn("tyjh", "通用件号") << GridColumn("pjbz", "配件备注", 16);
    return c;
}

QList<GridColumn> historyLineColumns(bool partHistory)
{
    // The two lists share their fields but not their order. In a part's history the model and
    // origin come after the prices, in the line list before them. The supplier column is counted
    // only in the part's history.
    QList<GridColumn> c{GridColumn("zvdate", "业务日期").total(),
                        GridColumn("zvcode", "业务单号", 16),
                        partHistory ? GridColumn("gysmc", "供应商名称", 16).count()
                                    : GridColumn("gysmc", "供应商名称", 16),
                        GridColumn("dh", "联系电话", 12),
                        GridColumn("pjbm", "配件编码"),
                        GridColumn("pjmc", "配件名称", 14)};
    if (!partHistory)
        c << GridColumn("cx", "车型") << GridColumn("cd", "产地");
    c << GridColumn("sl", "数量", 8).sum() << GridColumn("jhdj", "进货单价").money()
      << GridColumn("jhje", "进货金额").money().sum() << GridColumn("xsdj", "销售单价").money()
      << GridColumn("pfdj", "批发单价").money() << GridColumn("dbdj", "调拨单价").money()
      << GridColumn("ycdj", "原厂单价").money() << GridColumn("wbdj", "外币单价").money();
    if (partHistory)
        c << GridColumn("cx", "车型") << GridColumn("cd", "产地");
    c << GridColumn("dw", "单位", 6) << GridColumn("ck", "仓库") << GridColumn("hw", "货位")
      << GridColumn("pjgg", "配件规格") << GridColumn("pjfl", "配件分类")
      << GridColumn("cxpp", "车型品牌") << GridColumn("tycx", "通用车型")
      << GridColumn("tyjh", "通用件号") << GridColumn("ycbm", "原厂编码")
      << GridColumn("txm", "配件条码") << GridColumn("pjbz", "配件备注", 16);
    return c;
}

QList<GridColumn> reservationColumns()
{
    // Everything other than '1' reads as ordered, a null included. buildQuery() lets only '1' and
    // '2' through, so the two words are enough.
    return {GridColumn("yd_bs", "状态", 6)
                .total()
                .selectedAs(QStringLiteral("CASE WHEN yd_bs = '1' THEN '未订' ELSE '己订' END")),
            GridColumn("yd_rq", "预定日期").count(),
            GridColumn("pjbm", "配件编码"),
            GridColumn("pjmc", "配件名称", 14),
            GridColumn("cx", "车型"),
            GridColumn("cd", "产地"),
            GridColumn("dw", "单位", 6),
            GridColumn("sl", "预订数量", 8).sum(),
            GridColumn("jhdj", "预订单价").money(),
            GridColumn("jhje", "预订金额").money().sum(),
            GridColumn("pjfl", "配件分类"),
            GridColumn("cxpp", "车型品牌"),
            GridColumn("pjgg", "配件规格"),
            GridColumn("xsdj", "销售单价").money(),
            GridColumn("pfdj", "批发单价").money(),
            GridColumn("pjbz", "预订备注", 16)};
}

ListWindowSetup setupOf(PurchaseList list, const PurchaseListRequest &r)
{
    // The result feeds the base class constructor, so it is worked out from the arguments alone. A
    // caption in the request takes precedence over the one derived from list and kind.
    ListWindowSetup s;
    s.caption = r.caption.isEmpty() ? purchase_list_caption(list, r.kind) : r.caption;
    switch (list) {
    case PurchaseList::ByNumber:
        s.className = QStringLiteral("TForm_jh_rkd_ls_dh");
        s.columns = headerColumns(true);
        s.templateName = QStringLiteral("jhqd");
        break;
    // Pending and saved lists differ here only in their class name. They share the print template
    // with the list by number.
    case PurchaseList::Pending:
    case PurchaseList::Saved:
        s.className = list == PurchaseList::Pending ? QStringLiteral("TForm_jh_rkd_ls_sh")
                                                    : QStringLiteral("TForm_jh_rkd_ls_bc");
        s.columns = headerColumns(false);
        s.templateName = QStringLiteral("jhqd");
        break;
    case PurchaseList::ByLine:
        s.className = QStringLiteral("TForm_jh_rkd_ls_mx");
        s.columns = historyLineColumns(false);
        s.templateName = QStringLiteral("jhqd_mx");
        break;
    case PurchaseList::PartHistory:
        s.className = QStringLiteral("TForm_jh_lscx_mx");
        s.columns = historyLineColumns(true);
        s.templateName = QStringLiteral("jhqd_mx");
        break;
    case PurchaseList::Reservations:
        s.className = QStringLiteral("TForm_jh_ydpjcx");
        s.columns = reservationColumns();
        s.templateName = QStringLiteral("jhqd_yd");
        break;
    }
    return s;
}

} // namespace

QString purchase_list_caption(PurchaseList list, const QString &kind)
{
    // With kind "DH" the list by number is called "订货历史(单号)查询" and the saved list "未订货单据查询(保存)".
    // The captions of the part history and the reservations do not depend on the kind.
    const QString word = QString::fromUtf8(wordsOf(kind).word);
    switch (list) {
    case PurchaseList::ByNumber:
        return word + QStringLiteral("历史(单号)查询");
    case PurchaseList::ByLine:
        return word + QStringLiteral("历史(明细)查询");
    case PurchaseList::Pending:
        return word + QStringLiteral("单据查询(待审核)");
    case PurchaseList::Saved:
        return QStringLiteral("未") + word + QStringLiteral("单据查询(保存)");
    case PurchaseList::PartHistory:
        return QStringLiteral("入库历史查询");
    case PurchaseList::Reservations:
        return QStringLiteral("预订配件查询");
    }
    // Reached only for a value outside the six lists above.
    return {};
}

PurchaseHistoryWindow::PurchaseHistoryWindow(Session &session, PurchaseList list,
                                             const PurchaseListRequest &request, QWidget *parent)
    : DocumentListWindow(session, setupOf(list, request), parent), m_list(list), m_request(request)
{
    // The filters come in groups. Supplier, maker and salesman apply to all but the reservations;
    // the part filters apply to lists whose rows are lines or reservations; payment and invoice
    // type belong to document headers.
    const bool reservations = list == PurchaseList::Reservations;
    const bool lines = list == PurchaseList::ByLine || list == PurchaseList::PartHistory;
    if (!reservations) {
        // Not created for reservations, which is why buildQuery() tests m_party before using it.
        m_party = addPartyFilter(QStringLiteral("供应商名称:"), QStringLiteral("gysmc"),
                                 QStringLiteral("Supplier"));
        if (list != PurchaseList::ByLine)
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
    if (lines || reservations) {
        addNameSearch(QStringLiteral("配件名称:"), QStringLiteral("pjmc"), QStringLiteral("Stock"));
        addLineFilter(QStringLiteral("配件编码:"), QStringLiteral("pjbm"));
        addChoiceFilter(QStringLiteral("车型品牌:"), QStringLiteral("cxpp"),
                        QStringLiteral("车型品牌"));
        addChoiceFilter(QStringLiteral("车型:"), QStringLiteral("cx"), QStringLiteral("车型"));
    }
    if (lines)
        addChoiceFilter(QStringLiteral("仓库:"), QStringLiteral("ck"), QStringLiteral("仓库"));
    if (reservations) {
        addChoiceFilter(QStringLiteral("配件分类:"), QStringLiteral("pjfl"),
                        QStringLiteral("配件分类"));
        addLineFilter(QStringLiteral("配件规格:"), QStringLiteral("pjgg"));
    }
    m_dates = reservations ? addDateRange(QStringLiteral("预订日期:"), QStringLiteral("日 期 至:"))
                           : addDateRange(QStringLiteral("业务日期:"), QStringLiteral("日 期 至:"));
    // Takes the session's date, not the computer's clock. The default range runs from one month
    // earlier to today; where the earlier month is shorter, addMonths() settles on its last day,
    // so 31 March goes back to the end of February.
    const QDate today = session.globals().today();
    m_dates->setDefaults(today.addMonths(-1), true, today, true);

    // A part's history covers several kinds of documents at once, so it has a box for each kind.
    // The order box starts ticked only if the request asks for it, the other three are ticked from
    // the start.
    if (list == PurchaseList::PartHistory) {
        QList<std::pair<QString, QString>> kinds;
        for (const KindWords &k : kKinds)
            kinds.append({QString::fromLatin1(k.prefix), QString::fromUtf8(k.word)});
        addKindBoxes(kinds, [&request](const QString &prefix) {
            return prefix != u"DH" || request.orderKind;
        });
    }
    if (reservations) {
        // The three buttons share a parent and so exclude each other. The "全部" button needs no
        // member: buildQuery() takes it as chosen when neither of the other two is checked.
        auto *row = new QHBoxLayout;
        m_open = new QRadioButton(QStringLiteral("未订货"), this);
        m_open->setObjectName(QStringLiteral("state_open"));
        m_ordered = new QRadioButton(QStringLiteral("己订货"), this);
        m_ordered->setObjectName(QStringLiteral("state_ordered"));
        auto *every = new QRadioButton(QStringLiteral("全  部"), this);
        every->setObjectName(QStringLiteral("state_all"));
        m_open->setChecked(true);
        row->addWidget(m_open);
        row->addWidget(m_ordered);
        row->addWidget(every);
        row->addStretch();
        // Index 0 puts the row at the top of the body, above what the base class has already
        // placed there.
        bodyLayout()->insertLayout(0, row);
        addButton(QStringLiteral("入库历史"), QStringLiteral("purchaseHistoryButton"),
                  [this] { openHistory(true); });
        m_salesHistory = addButton(QStringLiteral("销售历史"), QStringLiteral("salesHistoryButton"),
                                   [this] { openHistory(false); });
        // Stays disabled until setSalesHistoryOpener() supplies something for the button to call.
        m_salesHistory->setEnabled(false);
    }

    if (list == PurchaseList::ByNumber)
        addButton(QStringLiteral("打印单据"), QStringLiteral("But_dy"),
                  [this] { printDocument(); });
    addExportButton();
    addPrintButton();

    addExactMatchItem();
    // The list by number can print a single document as well as the list, so it offers a design
    // item for each of the two templates. The other lists have just the template from their setup.
    if (list == PurchaseList::ByNumber) {
        addDesignItem(QStringLiteral("2.设计报表(单据)"), QStringLiteral("rkd"));
        addDesignItem(QStringLiteral("3.设计报表(清单)"), QStringLiteral("jhqd"));
    } else {
        addDesignItem(QStringLiteral("2.设计报表"), setup().templateName);
    }
    addToggleItem(QStringLiteral("连续纸打印"), false)->setObjectName(QStringLiteral("N_lxz"));
    addShortcutItem(QStringLiteral("常用快捷键"));
    addCloseItem(QStringLiteral("关闭 (Esc)"));

    if (headerList()) {
        const bool byNumber = list == PurchaseList::ByNumber;
        // The callback receives a document number and returns the query for its lines, limited to
        // the current shop. It captures byNumber by value since it is called after the constructor
        // has returned. The selected fields have to cover the columns of lineColumns().
        FooterGrid *detail = addDetailGrid(
            QStringLiteral("GridEh_mx"), lineColumns(byNumber), [this, byNumber](const QString &n) {
                return ListQuery{
                    QStringLiteral("SELECT id, pjbm, pjmc, cx, cd, dw, ck, hw, sl, ") +
                        (byNumber ? QStringLiteral("sl_r, sl_w, ") : QString()) +
                        QStringLiteral("jhdj, jhje, xsdj, pfdj, dbdj, ycdj, wbdj, pjgg, pjfl, "
                                       "cxpp, tycx, ycbm, tyjh, pjbz FROM StorageList WHERE "
                                       "oper_zv = ? AND zvcode = ? ORDER BY id"),
                    {this->session().globals().ShopCode, n}};
            });
        if (byNumber) {
            // The list by number always fetches the transfer columns, but only orders can be
            // transferred onward in this list, so for the other kinds they are hidden together
            // with the state mark.
            const bool orders = request.kind == QLatin1String("DH");
            detail->setColumnHidden(QStringLiteral("sl_r"), !orders);
            detail->setColumnHidden(QStringLiteral("sl_w"), !orders);
            grid()->setColumnHidden(QStringLiteral("dh_bs"), !orders);
            if (orders) {
                auto *legend = new QLabel(
                    QStringLiteral("○－全部未转入    ◑－部分未转入    ●－全部己转入"), this);
                legend->setObjectName(QStringLiteral("transferLegend"));
                // Inserting at count - 1 places the legend before the last item. With four items
                // it goes in at index 3 and the former last one moves to index 4.
                bodyLayout()->insertWidget(bodyLayout()->count() - 1, legend);
            }
        }
    }
    // Has to come after the filters are created and before the immediate search, which reads its
    // conditions from them.
    prefill(request.pjbm, request.pjmc, request.number);
    if (request.atOnce)
        searchWhenShown(!request.number.isEmpty());
}

// True for the lists whose rows are whole documents. These read the Storage table and own a detail
// grid; the others show single lines.
bool PurchaseHistoryWindow::headerList() const
{
    return m_list == PurchaseList::ByNumber || m_list == PurchaseList::Pending ||
           m_list == PurchaseList::Saved;
}

void PurchaseHistoryWindow::clearFilters()
{
    // The state buttons are not among the base class's filters, so they are reset here. m_open is
    // set only for reservations.
    ListWindow::clearFilters();
    if (m_open)
        m_open->setChecked(true);
}

std::optional<ListQuery> PurchaseHistoryWindow::buildQuery()
{
    // Starts from the shop's own condition, then adds the list's state and kind, the supplier, the
    // filter bar and the dates. The pieces are all collected in one SqlFilter, which keeps the
    // conditions and their bound values in step.
    SqlFilter f = shopFilter();
    switch (m_list) {
    case PurchaseList::ByNumber:
        // The state in kd_bs separates the header lists: '3' and '4' belong here, '2' to the
        // pending list and '1' to the saved one. A document therefore appears in just one of the
        // three.
        f.add(QStringLiteral("kd_bs IN ('3', '4')"));
        addKind(f, m_request.kind);
        break;
    case PurchaseList::Pending:
        f.addEquals(QStringLiteral("kd_bs"), QStringLiteral("2"));
        addKind(f, m_request.kind);
        break;
    case PurchaseList::Saved:
        f.addEquals(QStringLiteral("kd_bs"), QStringLiteral("1"));
        addKind(f, m_request.kind);
        break;
    case PurchaseList::ByLine:
        addKind(f, m_request.kind);
        break;
    case PurchaseList::PartHistory:
        // With no usable choice of kinds there is nothing to search for, and an empty optional is
        // returned in place of a query.
        if (!addTickedKinds(f))
            return std::nullopt;
        break;
    case PurchaseList::Reservations:
        // Reservations live in StorageList next to document lines and are told apart by having no
        // document number, either null or empty. The state buttons then narrow yd_bs to '1', to
        // '2' or to both.
        f.add(QStringLiteral("(zvcode IS NULL OR zvcode = '')"));
        if (m_open->isChecked())
            f.addEquals(QStringLiteral("yd_bs"), QStringLiteral("1"));
        else if (m_ordered->isChecked())
            f.addEquals(QStringLiteral("yd_bs"), QStringLiteral("2"));
        else
            f.add(QStringLiteral("yd_bs IN ('1', '2')"));
        break;
    }
    // Header lists pass their table name along with the supplier filter; the line lists compare
    // the name column of the view directly.
    if (m_party && headerList())
        addPartyNameFilter(f, QStringLiteral("Storage"), QStringLiteral("gysmc"), m_party->text());
    else if (m_party)
        addNameFilter(f, QStringLiteral("gysmc"), m_party->text());
    addBarFilters(f);
    const bool reservations = m_list == PurchaseList::Reservations;
    // Reservations belong to no document and so are dated by yd_rq, not by a document date.
    m_dates->addTo(f, reservations ? QStringLiteral("yd_rq") : QStringLiteral("zvdate"));

    // The id and the document number are requested explicitly because the code depends on them:
    // the number is read by listTitle() and printDocument(), whichever columns the grid shows.
    const QString select = selectList({QStringLiteral("id"), QStringLiteral("zvcode")});
    // Headers come from Storage alone. The line lists need fields of the document and of its lines
    // together, which the joined view supplies.
    const QString table = headerList()   ? QStringLiteral("Storage")
                          : reservations ? QStringLiteral("StorageList")
                                         : QStringLiteral("V_Storage_StorageList_inner");
    // The highest id comes first. where() and values() are taken from the same filter, so the
    // placeholders match their values in order.
    return ListQuery{QStringLiteral("SELECT ") + select + QStringLiteral(" FROM ") + table +
                         f.where() + QStringLiteral(" ORDER BY id DESC"),
                     f.values()};
}

QString PurchaseHistoryWindow::listTitle() const
{
    if (m_list == PurchaseList::Reservations)
        return QStringLiteral("预订配件(明细)");
    // The title follows the current row, not the request: a number starting with "dh" is raised to
    // "DH" and gives "订货清单". In a part's history with mixed kinds, the selected row thus decides
    // the heading. Without a known prefix it is "入库清单".
    const QString number = grid()->currentValue(QStringLiteral("zvcode")).toString();
    const QString prefix = number.left(2).toUpper();
    const KindWords &k = wordsOf(prefix);
    const QString title = QString::fromUtf8(k.title);
    switch (m_list) {
    case PurchaseList::ByNumber:
        return title;
    case PurchaseList::Pending:
        return title + QStringLiteral("(待审核)");
    case PurchaseList::Saved:
        // For orders this reads "订货清单(未订货)".
        return title + u'(' + QString::fromUtf8(k.saved) + u')';
    // Covers the two line lists; reservations have already returned above.
    default:
        return title + QStringLiteral("(明细)");
    }
}

void PurchaseHistoryWindow::printList()
{
    // Before the first search the grid is not open, so that is tested ahead of its rows.
    if (!grid()->isOpen() || !grid()->hasRows())
        return;
    report::print_list(session(), setup().templateName, *grid(), listTitle(), this);
}

void PurchaseHistoryWindow::printDocument()
{
    // Prints the document of the current row, so a row has to be selected; having rows is not
    // enough.
    if (!grid()->hasRows() || grid()->currentRow() < 0)
        return;
    report::print_document(session(), report::DocumentSide::Purchase,
                           grid()->currentValue(QStringLiteral("zvcode")).toString(), false, this);
}

void PurchaseHistoryWindow::openHistory(bool purchase)
{
    // Called from the reservation list for the current row's part. Both histories need its code
    // and name, so without a row nothing opens.
    if (!grid()->hasRows() || grid()->currentRow() < 0)
        return;
    PurchaseListRequest r;
    r.pjbm = grid()->currentValue(QStringLiteral("pjbm")).toString();
    r.pjmc = grid()->currentValue(QStringLiteral("pjmc")).toString();
    r.atOnce = true;
    if (purchase) {
        auto *history = new PurchaseHistoryWindow(session(), PurchaseList::PartHistory, r, this);
        // The window is created on the heap and would otherwise live on until its parent goes.
        // With this attribute closing it schedules its deletion, so it must not be used after
        // exec().
        history->setAttribute(Qt::WA_DeleteOnClose);
        history->exec();
        return;
    }
    // The sales history is not opened from here directly: the part is handed to the function set
    // from outside, if there is one.
    if (m_openSalesHistory)
        m_openSalesHistory(r.pjbm, r.pjmc);
}

void PurchaseHistoryWindow::setSalesHistoryOpener(
    std::function<void(const QString &, const QString &)> open)
{
    // The member is tested below, not the parameter, which has been moved from. An empty function
    // disables the button again, and in lists without that button only the function is stored.
    m_openSalesHistory = std::move(open);
    if (m_salesHistory)
        m_salesHistory->setEnabled(bool(m_openSalesHistory));
}
