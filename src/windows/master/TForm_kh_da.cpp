/*
 * Lists customers or suppliers, searches them by the filter boxes and opens the dialog that adds
 * or modifies one. One class serves both kinds: m_kind picks the table, statement and messages,
 * while captions, print template and rights are chosen once at construction. A search passes from
 * the boxes through buildQuery to the base list window. The edit dialog keeps a reference to this
 * window, reads the current grid row from it and calls refreshAfterSave when it has saved.
 */
#include "TForm_kh_da.h"

#include "DatabaseError.h"
#include "DropDownSearch.h"
#include "FooterGrid.h"
#include "Messages.h"
#include "Modal.h"
#include "PinyinComboBox.h"
#include "PrintJobs.h"
#include "Session.h"
#include "TForm_kh_da_ae.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

bool isCustomer(parties::Kind kind)
{
    return kind == parties::Kind::Customer;
}

// A free function because its result is an argument to the base constructor, which runs before any
// member of the window exists. Both kinds have the same field names, so only the wording and the
// names of the window and template differ.
ListWindowSetup setupFor(parties::Kind kind)
{
    const bool c = isCustomer(kind);
    ListWindowSetup s;
    s.className = c ? QStringLiteral("TForm_kh_khda") : QStringLiteral("TForm_kh_gysda");
    s.caption = c ? QStringLiteral("客户档案") : QStringLiteral("供应商档案");
    s.templateName = c ? QStringLiteral("khda") : QStringLiteral("gysda");
    GridColumn code(QStringLiteral("khdm"), QStringLiteral("客户代码"), 10);
    code.footer = FooterKind::Label;
    code.footerText = QStringLiteral("合计");
    GridColumn name(QStringLiteral("khmc"), QStringLiteral("客户名称"), 20);
    name.footer = FooterKind::Count;
    s.columns = {code,
                 name,
                 GridColumn("lxr", "联系人", 8),
                 GridColumn("sj", "手机", 12),
                 GridColumn("lxdh", "电话", 12),
                 GridColumn("gscz", "传真", 12),
                 GridColumn(QStringLiteral("lb"),
                            c ? QStringLiteral("客户类别") : QStringLiteral("类别"), 8),
                 GridColumn(QStringLiteral("qy"),
                            c ? QStringLiteral("客户区域") : QStringLiteral("区域"), 8),
                 GridColumn("gsdz", "地址", 20),
                 GridColumn("yzbm", "邮编", 6),
                 GridColumn("bz", "备注", 20)};
    return s;
}

} // namespace

TForm_kh_da::TForm_kh_da(Session &session, parties::Kind kind, QWidget *parent)
    : ListWindow(session, setupFor(kind), parent), m_kind(kind)
{
    const bool c = isCustomer(kind);
    m_name = new DropDownSearch(this);
    m_name->setObjectName(QStringLiteral("khmc"));
    addFilter(c ? QStringLiteral("客户名称:") : QStringLiteral("供应商:"), m_name);
    // Goes through this->session() because the constructor's parameter of the same name is not
    // captured by the lambda. The table is looked up from m_kind at each search.
    connect(m_name, &DropDownSearch::searchRequested, this, [this] {
        database_ok(dropdown_search(this->session().db(), this->session().globals(),
                                    parties::tableOf(m_kind), QStringLiteral("khmc"), m_name,
                                    SqlOrder(QStringLiteral("khmc"))));
    });
    // Makes a text filter, names it after its column and adds it at once, so the order of these
    // calls is the order in which the filters are added.
    auto text = [this](const QString &label, const QString &name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        addFilter(label, e);
        return e;
    };
    m_code =
        text(c ? QStringLiteral("客户代码:") : QStringLiteral("代  码:"), QStringLiteral("khdm"));
    m_category = new PinyinComboBox(this);
    m_category->setObjectName(QStringLiteral("lb"));
    addFilter(c ? QStringLiteral("客户类别:") : QStringLiteral("类别:"), m_category);
    m_region = new PinyinComboBox(this);
    m_region->setObjectName(QStringLiteral("qy"));
    addFilter(c ? QStringLiteral("客户区域:") : QStringLiteral("区域:"), m_region);
    m_contact = text(QStringLiteral("联系人:"), QStringLiteral("lxr"));
    m_phone = text(QStringLiteral("电  话:"), QStringLiteral("lxdh"));
    m_mobile = text(QStringLiteral("手机:"), QStringLiteral("sj"));
    m_remark = text(QStringLiteral("备注:"), QStringLiteral("bz"));

    // Each button has its own right for each kind, for example `zv212` for adding a customer and
    // `zv216` for adding a supplier.
    addButton(
        c ? QStringLiteral("新增客户") : QStringLiteral("新增档案"), QStringLiteral("But_add"),
        [this] { openDialog(false); }, c ? QStringLiteral("zv212") : QStringLiteral("zv216"));
    addButton(
        c ? QStringLiteral("修改客户") : QStringLiteral("修改档案"), QStringLiteral("But_edit"),
        [this] { openDialog(true); }, c ? QStringLiteral("zv213") : QStringLiteral("zv217"));
    addButton(
        c ? QStringLiteral("删除客户") : QStringLiteral("删除档案"), QStringLiteral("But_del"),
        [this] { removeRow(); }, c ? QStringLiteral("zv214") : QStringLiteral("zv218"));
    addExportButton();
    addPrintButton(QStringLiteral("打印档案"));
    addStandardMenu();
    // Activating a row obeys the state of the edit button, so it opens nothing while that button
    // is disabled. The button is found by its object name; if `But_edit` is renamed above but not
    // here, activation does nothing.
    connect(grid(), &FooterGrid::activated, this, [this](int) {
        QPushButton *edit = findChild<QPushButton *>(QStringLiteral("But_edit"));
        if (edit && edit->isEnabled())
            openDialog(true);
    });

    const Globals &g = session.globals();
    // Both kinds draw on the same two dictionary kinds, `客户分类` and `客户区域`, as does the edit
    // dialog.
    database_ok(combobox_fill(session.db(), g, QStringLiteral("DataDictionary"),
                              QStringLiteral("mc"), m_category, QStringLiteral("lb = ?"),
                              {QStringLiteral("客户分类")}));
    database_ok(combobox_fill(session.db(), g, QStringLiteral("DataDictionary"),
                              QStringLiteral("mc"), m_region, QStringLiteral("lb = ?"),
                              {QStringLiteral("客户区域")}));
}

// Copies every filter as it stands, blank ones included, and leaves it to searchStatement to build
// the conditions. The values travel apart from the SQL text. A query is returned in every case, so
// blank boxes don't stop a search.
std::optional<ListQuery> TForm_kh_da::buildQuery()
{
    parties::Search s;
    s.name = m_name->text();
    s.code = m_code->text();
    s.category = m_category->text();
    s.region = m_region->text();
    s.contact = m_contact->text();
    s.phone = m_phone->text();
    s.mobile = m_mobile->text();
    s.remark = m_remark->text();
    s.exact = exactMatch();
    const parties::Statement st = parties::searchStatement(session(), m_kind, s);
    return ListQuery{st.text, st.values};
}

void TForm_kh_da::printList()
{
    if (!grid()->isOpen() || !grid()->hasRows())
        return;
    report::print_list(session(), setup().templateName, *grid(), setup().caption, this);
}

// An id of 0 tells the dialog to add. To modify, a current row is needed, because the dialog takes
// its values from that row as well as the id.
void TForm_kh_da::openDialog(bool modify)
{
    qint64 id = 0;
    if (modify) {
        if (!grid()->isOpen() || grid()->currentRow() < 0)
            return;
        id = grid()->currentValue(QStringLiteral("id")).toLongLong();
    }
    openModal(new TForm_kh_da_ae(session(), *this, id, this));
}

// The grid is reloaded only after the delete succeeded; a refusal or a failed delete leaves the
// rows as they were.
void TForm_kh_da::removeRow()
{
    if (!grid()->isOpen() || grid()->currentRow() < 0)
        return;
    if (!msg::confirm(QStringLiteral("您确定要删除此条记录吗？"), MessageIcon::Information))
        return;
    if (database_ok(parties::remove(session(), m_kind,
                                    grid()->currentValue(QStringLiteral("id")).toLongLong())))
        database_ok(grid()->reload(session().db()));
}

// Reloads the grid if a search has been run and otherwise runs the first one, so a save made
// before any search still brings up the list.
void TForm_kh_da::refreshAfterSave(qint64 id, bool toLastRow)
{
    if (grid()->isOpen())
        database_ok(grid()->reload(session().db()));
    else
        search();
    // The add path goes to the last row whatever its id is, and returns without taking the focus,
    // since the dialog stays open for the next record.
    if (toLastRow) {
        if (grid()->hasRows())
            grid()->setCurrentRow(grid()->rowCount() - 1);
        return;
    }
    grid()->moveToKey(id);
    grid()->setFocus();
}
