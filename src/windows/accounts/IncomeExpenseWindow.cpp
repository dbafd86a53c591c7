/*
 * Runs the income and expense list in one of two modes, fixed by the auditing flag: a register
 * that adds, edits and deletes entries, and an audit view that audits them, cancels the audit or
 * deletes them. The flag decides which buttons, rights and radios exist, so the audit pointers
 * stay null in the register. Work on an existing entry starts from currentId, where 0 means no
 * row. Deleting and auditing then search again, while adding and editing go on in a modal dialog
 * that is given this window.
 */
#include "IncomeExpenseWindow.h"

#include "DatabaseError.h"
#include "DateRange.h"
#include "Dialect.h"
#include "FooterGrid.h"
#include "Globals.h"
#include "IncomeExpense.h"
#include "Messages.h"
#include "Modal.h"
#include "Rights.h"
#include "Session.h"
#include "TForm_zw_szdj_ae.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

ListWindowSetup setupOf(bool auditing)
{
    ListWindowSetup s;
    s.className = auditing ? QStringLiteral("TForm_zw_szsh") : QStringLiteral("TForm_zw_szdj");
    s.caption = auditing ? QStringLiteral("收支审核") : QStringLiteral("收支登记");
    s.templateName = QStringLiteral("szdj");
    // The lb cell carries a sign in place of the stored word: 收入 becomes ＋ and anything else, null
    // included, becomes －. openEntry compares against that ＋, so the two must change together.
    s.columns = {GridColumn("zt", "状态", 5),
                 GridColumn("lb", "类别", 5)
                     .label(QStringLiteral("合计"))
                     .selectedAs(QStringLiteral("CASE WHEN lb = '收入' THEN '＋' ELSE '－' END")),
                 GridColumn("rq", "日期").count(),
                 GridColumn("xmmc", "收支项目", 18),
                 GridColumn("srje", "收入金额").money().sum(),
                 GridColumn("zcje", "支出金额").money().sum(),
                 GridColumn("zffs", "支付方式"),
                 GridColumn("szzh", "收支帐户"),
                 GridColumn("jsr", "经办人"),
                 GridColumn("bz", "备注", 24)};
    return s;
}

QRadioButton *radio(const QString &caption, const QString &name, QWidget *parent)
{
    auto *r = new QRadioButton(caption, parent);
    r->setObjectName(name);
    return r;
}

} // namespace

IncomeExpenseWindow::IncomeExpenseWindow(Session &session, bool auditing, QWidget *parent)
    : ListWindow(session, setupOf(auditing), parent), m_auditing(auditing)
{
    m_item = new QLineEdit;
    m_item->setObjectName(QStringLiteral("xmmc"));
    addFilter(QStringLiteral("收支项目:"), m_item);
    m_dates = addDateRange(QStringLiteral("日期从:"), QStringLiteral("日期至:"));
    const QDate today = session.globals().today();
    m_dates->setDefaults(today.addMonths(-1), true, today, true);
    auto *options = new QHBoxLayout;
    // Radio buttons exclude each other within one parent widget, so kinds and states each get a
    // widget of their own. Under a shared parent, picking 支出 would uncheck 未审核.
    auto *kinds = new QWidget(this);
    auto *kindRow = new QHBoxLayout(kinds);
    kindRow->setContentsMargins(0, 0, 0, 0);
    // Neither kind is checked at the start. buildQuery then adds no condition on lb, so income and
    // expenses are listed together.
    m_income = radio(QStringLiteral("收入"), QStringLiteral("R_sr"), kinds);
    m_expense = radio(QStringLiteral("支出"), QStringLiteral("R_zc"), kinds);
    kindRow->addWidget(m_income);
    kindRow->addWidget(m_expense);
    options->addWidget(kinds);
    if (auditing) {
        auto *states = new QWidget(this);
        auto *stateRow = new QHBoxLayout(states);
        stateRow->setContentsMargins(0, 0, 0, 0);
        m_open = radio(QStringLiteral("未审核"), QStringLiteral("R_wsh"), states);
        m_audited = radio(QStringLiteral("己审核"), QStringLiteral("R_ysh"), states);
        // One state is chosen from the start, as buildQuery lists either audited or unaudited
        // entries and has no setting for both.
        m_open->setChecked(true);
        stateRow->addWidget(m_open);
        stateRow->addWidget(m_audited);
        options->addWidget(states);
    }
    options->addStretch();
    bodyLayout()->insertLayout(0, options);

    if (auditing) {
        m_auditButton = addButton(
            QStringLiteral("审核"), QStringLiteral("But_sh"), [this] { audit(true); },
            QStringLiteral("zv170"));
        m_cancelButton = addButton(
            QStringLiteral("取消审核"), QStringLiteral("But_qxsh"), [this] { audit(false); },
            QStringLiteral("zv171"));
        addButton(
            QStringLiteral("删除"), QStringLiteral("But_del"), [this] { deleteEntry(); },
            QStringLiteral("zv172"));
        // The buttons depend on the audit mark of the current entry, so they are worked out again
        // on a row change and after a load. The connections belong to audit mode only, because
        // updateButtons uses both button pointers without a null test.
        connect(grid(), &FooterGrid::currentRowChanged, this, [this] { updateButtons(); });
        connect(grid(), &FooterGrid::loaded, this, [this] { updateButtons(); });
    } else {
        addButton(
            QStringLiteral("新增"), QStringLiteral("But_add"), [this] { openEntry(false); },
            QStringLiteral("zv167"));
        addButton(
            QStringLiteral("修改"), QStringLiteral("But_edit"), [this] { openEntry(true); },
            QStringLiteral("zv168"));
        addButton(
            QStringLiteral("删除"), QStringLiteral("But_del"), [this] { deleteEntry(); },
            QStringLiteral("zv169"));
    }
    addExportButton(QStringLiteral("导出"));
    addPrintButton(QStringLiteral("打印"));
    addExactMatchItem();
    addDesignItem(QStringLiteral("2.设计报表"), QStringLiteral("szdj"));
    addToggleItem(QStringLiteral("3.连续纸打印"), false)->setVisible(false);
    addShortcutItem(QStringLiteral("3.常用快捷键"));
    addCloseItem(QStringLiteral("4.关闭 (Esc)"));
}

std::optional<ListQuery> IncomeExpenseWindow::buildQuery()
{
    SqlFilter f = shopFilter();
    if (const QString item = m_item->text().trimmed(); !item.isEmpty())
        addTextFilter(f, {QStringLiteral("xmmc"), QStringLiteral("xmmc_jm")}, item);
    // The comparison is with the stored words, not with the signs that the grid shows for lb.
    if (m_income->isChecked())
        f.addEquals(QStringLiteral("lb"), QStringLiteral("收入"));
    else if (m_expense->isChecked())
        f.addEquals(QStringLiteral("lb"), QStringLiteral("支出"));
    m_dates->addTo(f, QStringLiteral("rq"));
    // An entry whose zt is null counts as unaudited. In SQL a bare zt <> '√' is unknown for null
    // and would drop such rows, hence the COALESCE. m_audited is null in the register, so
    // m_auditing has to be tested first.
    if (m_auditing)
        f.add(m_audited->isChecked() ? QStringLiteral("zt = '√'")
                                     : QStringLiteral("COALESCE(zt, '×') <> '√'"));
    const QString select = selectList();
    return ListQuery{QStringLiteral("SELECT ") + select + QStringLiteral(" FROM IncomeExpend") +
                         f.where() + QStringLiteral(" ORDER BY id DESC"),
                     f.values()};
}

// The entry is found by its id because a new search can shift the row numbers. When it no longer
// fits the filters, as with an entry just audited in the 未审核 list, no row matches and the
// selection stays as the search left it.
void IncomeExpenseWindow::reload(qint64 id)
{
    search();
    for (int r = 0; r < grid()->rowCount(); ++r)
        if (grid()->value(r, QStringLiteral("id")).toLongLong() == id)
            grid()->setCurrentRow(r);
}

// Gives 0 for an empty grid or when no row is current, which callers treat as nothing to act on.
qint64 IncomeExpenseWindow::currentId() const
{
    if (!grid()->hasRows() || grid()->currentRow() < 0)
        return 0;
    return grid()->currentValue(QStringLiteral("id")).toLongLong();
}

void IncomeExpenseWindow::openEntry(bool edit)
{
    const Globals &g = session().globals();
    // The right is tested here as well as being named on the button, so the rule holds however the
    // method is called.
    if (!right_held(g.UserRights, edit ? QStringLiteral("zv168") : QStringLiteral("zv167")))
        return;
    IncomeExpenseEntry e;
    // Editing rebuilds the entry from the grid row. The sign has to be read before the amount,
    // since it picks the column: ＋ with srje 120 gives income true and amount 120, while － takes
    // the amount from zcje. A new entry keeps its defaults.
    if (edit) {
        e.id = currentId();
        if (e.id == 0)
            return;
        e.income = grid()->currentValue(QStringLiteral("lb")).toString() == u"＋";
        e.xmmc = grid()->currentValue(QStringLiteral("xmmc")).toString();
        e.amount = grid()
                       ->currentValue(e.income ? QStringLiteral("srje") : QStringLiteral("zcje"))
                       .toDouble();
        e.rq = grid()->currentValue(QStringLiteral("rq")).toString();
        e.jsr = grid()->currentValue(QStringLiteral("jsr")).toString();
        e.zffs = grid()->currentValue(QStringLiteral("zffs")).toString();
        e.szzh = grid()->currentValue(QStringLiteral("szzh")).toString();
        e.bz = grid()->currentValue(QStringLiteral("bz")).toString();
    }
    openModal(new TForm_zw_szdj_ae(session(), *this, e, this));
}

void IncomeExpenseWindow::deleteEntry()
{
    if (!right_held(session().globals().UserRights,
                    m_auditing ? QStringLiteral("zv172") : QStringLiteral("zv169")))
        return;
    const qint64 id = currentId();
    // The id is tested first, so no question appears when no row is selected.
    if (id == 0 || !msg::confirm(QStringLiteral("您确定要删除此条记录吗？")))
        return;
    database_ok(income_expense_delete(session().db(), session().globals(), id));
    search();
}

void IncomeExpenseWindow::audit(bool audit)
{
    if (!right_held(session().globals().UserRights,
                    audit ? QStringLiteral("zv170") : QStringLiteral("zv171")))
        return;
    const qint64 id = currentId();
    if (id == 0)
        return;
    if (!msg::confirm(audit ? QStringLiteral("是否确认审核您所选的项目？")
                            : QStringLiteral("是否确认取消审核您所选的项目？")))
        return;
    database_ok(income_expense_audit(session().db(), session().globals(), id, audit));
    reload(id);
}

// Enables at most one of the two buttons: 审核 for an entry without the mark, 取消审核 for one with it,
// and each only when its right is held. Without a current row both are off.
void IncomeExpenseWindow::updateButtons()
{
    const QString &rights = session().globals().UserRights;
    const bool audited =
        currentId() != 0 && grid()->currentValue(QStringLiteral("zt")).toString() == u"√";
    const bool listed = currentId() != 0;
    m_auditButton->setEnabled(listed && !audited && right_held(rights, QStringLiteral("zv170")));
    m_cancelButton->setEnabled(listed && audited && right_held(rights, QStringLiteral("zv171")));
}
