/*
 * Sets up the staff list window on top of RecordListWindow: columns, search fields, buttons and
 * menu items are registered in the constructor, and the base class calls back for the query, the
 * record dialog and deletion.
 */
#include "TForm_zl_ygda.h"

#include "DropDownSearch.h"
#include "RecordListWindow.h"
#include "Session.h"
#include "Staff.h"
#include "TForm_zl_ygda_ae.h"

#include <QLineEdit>

namespace {

// Runs before the base class is constructed, so it is a free function that touches no member.
ListWindowSetup staffSetup()
{
    ListWindowSetup s;
    s.className = QStringLiteral("TForm_zl_ygda");
    s.caption = QStringLiteral("员工档案");
    s.templateName = QStringLiteral("ygda");
    s.columns = {GridColumn("ygbh", "员工编号").total(),
                 GridColumn("ygxm", "员工姓名").count(),
                 GridColumn("xb", "性别", 4),
                 GridColumn("csrq", "出生日期"),
                 GridColumn("zw", "职务"),
                 GridColumn("sfzh", "身份证号", 18),
                 GridColumn("sj", "手机", 12),
                 GridColumn("lxdh", "联系电话", 12),
                 GridColumn("ssbm", "所属部门"),
                 GridColumn("email", "E-mail", 16),
                 GridColumn("qq", "QQ"),
                 GridColumn("rzsj", "入职时间"),
                 GridColumn("bz", "备注", 20)};
    return s;
}

} // namespace

TForm_zl_ygda::TForm_zl_ygda(Session &session, QWidget *parent)
    : RecordListWindow(session, staffSetup(), parent)
{
    addNameSearch(QStringLiteral("员工姓名:"), QStringLiteral("ygxm"),
                  QStringLiteral("StaffInformation"));
    addLineFilter(QStringLiteral("员工编号:"), QStringLiteral("ygbh"));
    addLineFilter(QStringLiteral("手机:"), QStringLiteral("sj"));
    addLineFilter(QStringLiteral("联系电话:"), QStringLiteral("lxdh"));
    addRecordButtons(
        {QStringLiteral("新增档案"), QStringLiteral("修改档案"), QStringLiteral("删除档案")},
        {QStringLiteral("zv233"), QStringLiteral("zv234"), QStringLiteral("zv235")});
    addExportButton();
    addPrintButton(QStringLiteral("打印档案"));
    addExactMatchItem();
    addDesignItem(QStringLiteral("2.设计报表"), QStringLiteral("ygda"));
    addShortcutItem();
    addCloseItem();
    printUnderTitle(caption());
    // The filters are read when the builder is called, so each run uses what the search fields
    // hold then.
    setQueryBuilder([this] { return query(); });
}

// The shop's own restriction comes first and the search fields add to it, so a search cannot leave
// it out.
std::optional<ListQuery> TForm_zl_ygda::query()
{
    SqlFilter f = shopFilter();
    addBarFilters(f);
    return selectFrom(QStringLiteral("StaffInformation"), f);
}

// An id of 0 opens an empty dialog for a new person. The list passes itself twice: as the list to
// notify after saving and as the parent.
QDialog *TForm_zl_ygda::recordDialog(int id)
{
    return new TForm_zl_ygda_ae(session(), this, id, this);
}

Status TForm_zl_ygda::removeRecord(int id)
{
    return staff_delete(session().db(), session().globals(), id);
}
