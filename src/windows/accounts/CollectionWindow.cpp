/*
 * Shows the documents that still owe money, lets the user tick some of them and hands the
 * selection to the automatic or manual collection dialog. One class serves receivables and
 * payables; a CollectionWindowKind supplies the differences. Ticks live in two members that must
 * hold the same ids: m_selection keeps the order of choosing, m_picked the details read at that
 * moment. Each load of the list empties both, so a selection does not outlast a search. After a
 * collection the dialog calls collected(), which searches again and so also resets the count and
 * the total.
 */
#include "CollectionWindow.h"

#include "CollectionDialog.h"
#include "DatabaseError.h"
#include "DateRange.h"
#include "Dialect.h"
#include "DropDownSearch.h"
#include "FooterGrid.h"
#include "Globals.h"
#include "GridExport.h"
#include "Messages.h"
#include "Modal.h"
#include "MoneyEdit.h"
#include "OpenDialogParts.h"
#include "PinyinComboBox.h"
#include "PrintJobs.h"
#include "PurchaseHistoryWindow.h"
#include "SalesHistoryWindow.h"
#include "Session.h"
#include "Settlement.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using dialogparts::pushButton;

// The object is static because windows keep a reference to it rather than a copy. The values are
// matched to the struct's members by position, and most are strings, so two swapped lines would
// still compile and show the wrong text. The last two switch on the finance print button and the
// manual dialog's deposit.
const CollectionWindowKind &receivables_window()
{
    static const CollectionWindowKind k{&receivables(),
                                        QStringLiteral("TForm_zw_yszk_sk"),
                                        QStringLiteral("应收帐款(收款)"),
                                        QStringLiteral("客户名称:"),
                                        QStringLiteral("Customer"),
                                        QStringLiteral("DBGrid_sk"),
                                        QStringLiteral("结算金额"),
                                        QStringLiteral("己收金额"),
                                        QStringLiteral("收款总额："),
                                        QStringLiteral("自动收款"),
                                        QStringLiteral("手工收款"),
                                        QStringLiteral("TForm_zw_yszk_sk_zdsk"),
                                        QStringLiteral("TForm_zw_yszk_sk_sgsk"),
                                        QStringLiteral("收款"),
                                        QStringLiteral("xsqd_qk"),
                                        QStringLiteral("应收款(欠款)清单"),
                                        true,
                                        true};
    return k;
}

// Same order of values as above. The two closing false values leave out the finance print button
// and the deposit row, so the dialog's deposit checkbox stays null for payables.
const CollectionWindowKind &payables_window()
{
    static const CollectionWindowKind k{&payables(),
                                        QStringLiteral("TForm_zw_yfzk_fk"),
                                        QStringLiteral("应付帐款(付款)"),
                                        QStringLiteral("供应商名:"),
                                        QStringLiteral("Supplier"),
                                        QStringLiteral("DBGrid_fk"),
                                        QStringLiteral("付款金额"),
                                        QStringLiteral("己付金额"),
                                        QStringLiteral("付款总额："),
                                        QStringLiteral("自动付款"),
                                        QStringLiteral("手工付款"),
                                        QStringLiteral("TForm_zw_yfzk_fk_zdfk"),
                                        QStringLiteral("TForm_zw_yfzk_fk_sgfk"),
                                        QStringLiteral("付款"),
                                        QStringLiteral("jhqd_qk"),
                                        QStringLiteral("应付款(欠款)清单"),
                                        false,
                                        false};
    return k;
}

namespace {

ListWindowSetup setupOf(const CollectionWindowKind &k)
{
    const MoneySide &s = *k.side;
    const bool customers = s.side == PartySide::Customer;
    ListWindowSetup setup;
    setup.className = k.className;
    setup.caption = k.caption;
    setup.gridName = k.gridName;
    setup.templateName = k.listTemplate;
    setup.sortable = true; // by any title but "选择"
    // The party and money columns take their field names from the side, as the two header tables
    // name them differently. The tick column is filled by the window through the computed column
    // set in the constructor, not by the query.
    setup.columns = {
        GridColumn("selected", "选择", 5).label(QStringLiteral("合计")).byWindow(),
        GridColumn("zvdate", "业务日期", 10).count(),
        GridColumn(QStringLiteral("zvtime"),
                   customers ? QStringLiteral("时间") : QStringLiteral("日期"), 8),
        GridColumn("zvcode", "业务单号", 16),
        GridColumn(s.partyColumn,
                   customers ? QStringLiteral("客户名称") : QStringLiteral("供应商名称"), 21),
        GridColumn(s.dueColumn, k.dueTitle, 11).money().sum(),
        GridColumn(s.paidColumn, k.paidTitle, 11).money().sum(),
        GridColumn(s.owedColumn, QStringLiteral("尚欠金额"), 11).money().sum(),
        GridColumn("fkfs", "付款方式", 10),
        GridColumn("fplx", "发票类型", 12),
        GridColumn("ywy", "业务员", 10),
        GridColumn("djbz", "单据备注", 28)};
    return setup;
}

} // namespace

// "单据明细" / "销售明细" / "进货明细": the sales or purchase history of the list's current
// document, searched at once over all dates.
void open_document_history(ListWindow &list, const MoneySide &side)
{
    // Without a current row there is no document number to search for, so nothing opens.
    if (!list.grid()->hasRows() || list.grid()->currentRow() < 0)
        return;
    const QString number = list.grid()->currentValue(QStringLiteral("zvcode")).toString();
    if (side.side == PartySide::Customer) {
        SalesListRequest r;
        r.number = number;
        r.atOnce = true;
        openModal(new SalesHistoryWindow(list.session(), SalesList::PartHistory, r, &list));
    } else {
        PurchaseListRequest r;
        r.number = number;
        r.atOnce = true;
        openModal(new PurchaseHistoryWindow(list.session(), PurchaseList::PartHistory, r, &list));
    }
}

// The kind is kept as a reference and must outlive the window; the two functions above return
// objects that do.
CollectionWindow::CollectionWindow(Session &session, const CollectionWindowKind &kind,
                                   QWidget *parent)
    : DocumentListWindow(session, setupOf(kind), parent), m_kind(kind)
{
    const MoneySide &side = *kind.side;
    m_party = addPartyFilter(kind.partyLabel, side.partyColumn, kind.partyTable);
    addLineFilter(QStringLiteral("业务单号:"), QStringLiteral("zvcode"));
    addChoiceFilter(QStringLiteral("付款方式:"), QStringLiteral("fkfs"),
                    QStringLiteral("付款方式"));
    addChoiceFilter(QStringLiteral("发票类型:"), QStringLiteral("fplx"),
                    QStringLiteral("发票类型"));
    addStaffFilter(QStringLiteral("制单员:"), QStringLiteral("zdy"), QStringLiteral("kdy_bs"));
    addStaffFilter(QStringLiteral("业务员:"), QStringLiteral("ywy"), QStringLiteral("ywy_bs"));
    m_dates = addDateRange(QStringLiteral("业务日期:"), QStringLiteral("日 期 至:"));
    m_dates->fromEdit()->setObjectName(QStringLiteral("rq1"));
    m_dates->toEdit()->setObjectName(QStringLiteral("rq2"));
    const QDate today = session.globals().today();
    // These dates do not limit the first listing, which firstShow() runs without filters; they
    // take effect from the next search on.
    m_dates->setDefaults(today.addMonths(-1), true, today, true);

    addButton(QStringLiteral("单据明细"), QStringLiteral("But_djmx"), [this] { openDetail(); });
    addButton(QStringLiteral("打印单据"), QStringLiteral("But_dy"),
              [this] { printDocument(false); });
    if (kind.financePrint)
        addButton(QStringLiteral("打印财务单"), QStringLiteral("But_cwd"),
                  [this] { printDocument(true); });
    // A tab-delimited sheet with the list's title, record numbers and footer.
    addButton(QStringLiteral("导出EXCEL"), QStringLiteral("exportButton"),
              [this] { grid_export_sheet(*grid(), m_kind.listTitle); });
    addPrintButton();
    addExactMatchItem();
    // The template to design follows the side, as does the kind of document that printDocument()
    // prints.
    addDesignItem(QStringLiteral("2.设计报表(单据)"),
                  side.side == PartySide::Customer ? QStringLiteral("xsd") : QStringLiteral("rkd"));
    addDesignItem(QStringLiteral("3.设计报表(清单)"), kind.listTemplate);
    addToggleItem(QStringLiteral("4.连续纸打印"), false)->setVisible(false);
    addShortcutItem(QStringLiteral("4.常用快捷键"));
    addCloseItem(QStringLiteral("5.关闭 (Esc)"));

    // The selection: ticked by a click or Space, in the order chosen; it follows the documents
    // when the list is sorted by a column title.
    grid()->setComputedColumn(QStringLiteral("selected"), [this](int row) {
        const qint64 id = grid()->value(row, QStringLiteral("id")).toLongLong();
        return QVariant(m_picked.contains(id) ? QStringLiteral("√") : QString());
    });
    // Lets eventFilter() see the Space key before the table view handles it.
    grid()->view()->installEventFilter(this);
    // A click in whichever column toggles the row, not just one on the tick.
    connect(grid()->view(), &QTableView::clicked, this,
            [this](const QModelIndex &index) { toggleRow(index.row()); });
    // A reload may bring other documents or other amounts owed, so the old selection is dropped as
    // a whole. The checkbox and labels used here are created further down, so no search may run
    // before they exist.
    connect(grid(), &FooterGrid::loaded, this, [this] {
        m_selection.clear();
        m_picked.clear();
        m_all->setChecked(false);
        showFigures();
    });

    auto *panel = new QHBoxLayout;
    panel->addWidget(new QLabel(QStringLiteral("全中个数："), this));
    m_count = new QLabel(QStringLiteral("0"), this);
    m_count->setObjectName(QStringLiteral("selectedCount"));
    m_count->setStyleSheet(QStringLiteral("color: blue"));
    panel->addWidget(m_count);
    panel->addWidget(new QLabel(kind.totalLabel, this));
    m_sum = new QLabel(QStringLiteral("0.00"), this);
    m_sum->setObjectName(QStringLiteral("selectedSum"));
    m_sum->setStyleSheet(QStringLiteral("color: red"));
    panel->addWidget(m_sum);
    m_all = new QCheckBox(QStringLiteral("全选"), this);
    m_all->setObjectName(QStringLiteral("C_all"));
    panel->addWidget(m_all);
    panel->addStretch();
    auto *automatic = pushButton(QStringLiteral("Btn1"), kind.automaticButton, this);
    auto *manual = pushButton(QStringLiteral("Btn2"), kind.manualButton, this);
    panel->addWidget(automatic);
    panel->addWidget(manual);
    bodyLayout()->addLayout(panel);
    // Uses clicked rather than toggled, because setChecked() does not emit clicked. The code can
    // therefore untick the box after a load or a failed read without running selectAll().
    connect(m_all, &QCheckBox::clicked, this, &CollectionWindow::selectAll);
    connect(automatic, &QPushButton::clicked, this, &CollectionWindow::collectAutomatically);
    connect(manual, &QPushButton::clicked, this, &CollectionWindow::collectManually);
}

// The date boxes already hold the last month, which would hide older debts. The flag makes
// buildQuery() skip the filters for this one search and is cleared right after it, so later
// searches obey the boxes.
void CollectionWindow::firstShow()
{
    DocumentListWindow::firstShow();
    // Opened, the window lists every open document of the shop.
    m_unfiltered = true;
    search();
    m_unfiltered = false;
}

// The shop and the still-open condition apply to each search; the party, the other boxes and the
// dates are added once the first listing is done.
std::optional<ListQuery> CollectionWindow::buildQuery()
{
    const MoneySide &side = *m_kind.side;
    SqlFilter f(engineOf(session().db()));
    f.add(open_documents_condition(side), {session().globals().ShopCode});
    if (!m_unfiltered) {
        addPartyNameFilter(f, side.headerTable, side.partyColumn, m_party->text());
        addBarFilters(f);
        m_dates->addTo(f, QStringLiteral("zvdate"));
    }
    // The id is requested by name because it is not a grid column, yet the selection is keyed by
    // it. The document number is needed for the dialogs, the history and printing.
    const QString select = selectList({QStringLiteral("id"), QStringLiteral("zvcode")});
    // The values belong to the placeholders in where(), so both must come from the same filter
    // object.
    return ListQuery{QStringLiteral("SELECT ") + select + QStringLiteral(" FROM ") +
                         side.headerTable + f.where() + QStringLiteral(" ORDER BY id"),
                     f.values()};
}

// Returning true consumes the Space key, so the view does not also act on it. Other events go on
// to the base class.
bool CollectionWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grid()->view() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space) {
        toggleRow(grid()->currentRow());
        return true;
    }
    return DocumentListWindow::eventFilter(watched, event);
}

// The order is a contract with picked(), which reads the values by index: id, number, party,
// amount owed. Change both together.
QStringList CollectionWindow::pickedFields() const
{
    return {QStringLiteral("id"), QStringLiteral("zvcode"), m_kind.side->partyColumn,
            m_kind.side->owedColumn};
}

// The amount is turned into whole cents here, 12.34 into 1234, so that the sums below are exact. A
// missing value yields a zero or an empty text instead of an access out of range.
CollectionWindow::Picked CollectionWindow::picked(const QVariantList &values) const
{
    return {values.value(0).toLongLong(), values.value(1).toString(), values.value(2).toString(),
            dialect::toCents(values.value(3).toDouble())};
}

void CollectionWindow::toggleRow(int row)
{
    // Space passes the current row even when there is none, so a negative row has to be ignored
    // here.
    if (row < 0 || row >= grid()->rowCount())
        return;
    const qint64 id = grid()->value(row, QStringLiteral("id")).toLongLong();
    // remove() reports whether the id was there, so one lookup both unticks a ticked document and
    // detects an unticked one. The list has to follow in each branch to stay in step with the
    // hash.
    if (m_picked.remove(id)) {
        m_selection.removeOne(id);
    } else {
        QVariantList values;
        for (const QString &f : pickedFields())
            values.append(grid()->value(row, f));
        m_picked.insert(id, picked(values));
        m_selection.append(id);
    }
    // The tick is computed while painting and the grid does not know that m_picked changed, so the
    // view must be told to repaint.
    grid()->view()->viewport()->update();
    showFigures();
}

// Starts from an empty selection, so rows ticked earlier are not entered twice and the order
// becomes that of the list. Called with false it just clears.
void CollectionWindow::selectAll(bool all)
{
    m_selection.clear();
    m_picked.clear();
    // Every row in one pass over the list, not row by row through the grid's pages.
    if (all && grid()->hasRows()) {
        m_selection.reserve(grid()->rowCount());
        const Status read =
            grid()->readFields(pickedFields(), [this](int, const QVariantList &values) {
                const Picked p = picked(values);
                m_picked.insert(p.id, p);
                m_selection.append(p.id);
            });
        // The read may fail after some rows have been delivered. Those are dropped, so that a
        // partial selection is not taken for the whole list.
        if (!database_ok(read)) {
            m_selection.clear();
            m_picked.clear();
            m_all->setChecked(false);
        }
    }
    grid()->view()->viewport()->update();
    showFigures();
}

// Adds up cents, so 10.10 and 20.20 give 1010 + 2020 = 3030 and show as 30.30. The hash has no
// fixed order, which does not matter for a sum.
void CollectionWindow::showFigures()
{
    qint64 cents = 0;
    for (const Picked &p : std::as_const(m_picked))
        cents += p.owedCents;
    m_count->setText(QString::number(m_selection.size()));
    m_sum->setText(QString::number(double(cents) / 100.0, 'f', 2));
}

// Walks m_selection and not the hash, so ids and numbers come out in the order of choosing and
// match index by index. Parties are listed once each: three documents of two customers give three
// ids but two parties. An empty selection gives empty lists and a total of 0.
CollectionInput CollectionWindow::selectionInput() const
{
    CollectionInput in;
    qint64 cents = 0;
    for (qint64 id : m_selection) {
        const Picked p = m_picked.value(id);
        in.ids << p.id;
        in.numbers << p.number;
        if (!in.parties.contains(p.party))
            in.parties << p.party;
        cents += p.owedCents;
    }
    in.shownTotal = double(cents) / 100.0;
    return in;
}

// The selection is not cleared here directly; the loaded signal of the new search does it.
void CollectionWindow::collected()
{
    search();
}

// Several parties may be mixed here, unlike in the manual collection. With nothing selected the
// click has no effect.
void CollectionWindow::collectAutomatically()
{
    if (m_selection.isEmpty())
        return;
    openModal(new CollectionDialog(session(), *this, false, this));
}

void CollectionWindow::collectManually()
{
    const bool customers = m_kind.side->side == PartySide::Customer;
    if (m_selection.isEmpty()) {
        msg::notice(customers ? QStringLiteral("请先选择您要结款的单据！")
                              : QStringLiteral("请先选择您要付款的单据！"));
        grid()->view()->setFocus();
        return;
    }
    // The manual dialog shows one party's name and deposit, so documents of two customers are
    // refused before it opens.
    if (selectionInput().parties.size() != 1) {
        msg::notice(collectnotice::mixedParties(*m_kind.side));
        return;
    }
    openModal(new CollectionDialog(session(), *this, true, this));
}

void CollectionWindow::openDetail()
{
    open_document_history(*this, *m_kind.side);
}

void CollectionWindow::printDocument(bool finance)
{
    if (!grid()->hasRows() || grid()->currentRow() < 0)
        return;
    // The finance flag chooses between the two print buttons' versions of the same document, found
    // by its number.
    report::print_document(
        session(),
        m_kind.side->side == PartySide::Customer ? report::DocumentSide::Sales
                                                 : report::DocumentSide::Purchase,
        grid()->currentValue(QStringLiteral("zvcode")).toString(), finance, this);
}

void CollectionWindow::printList()
{
    if (!grid()->isOpen() || !grid()->hasRows())
        return;
    // Uses the template that the list design item of the menu opens, so changes made there show up
    // in this printout.
    report::print_list(session(), m_kind.listTemplate, *grid(), m_kind.listTitle, this);
}
