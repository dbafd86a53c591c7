/*
 * Sets up a RecordListWindow over the Attributes table: the columns, the filter bar, the record
 * buttons and the menu items. The constructor does all the configuring, and the base class comes
 * back through the query builder, recordDialog and removeRecord when it needs a statement, a
 * dialog or a deletion.
 */
#include "TForm_zl_pjsx.h"

#include "DropDownSearch.h"
#include "PartRecords.h"
#include "PinyinComboBox.h"
#include "RecordListWindow.h"
#include "Session.h"
#include "TForm_zl_pjsx_ae.h"

#include <QLineEdit>

namespace {

// A free function, because its result is passed to the base constructor, before any member of this
// class exists.
ListWindowSetup attributeSetup()
{
    ListWindowSetup s;
    s.className = QStringLiteral("TForm_zl_pjsx");
    s.caption = QStringLiteral("配件属性");
    s.templateName = QStringLiteral("pjsx");
    s.columns = {GridColumn("pjbm", "配件编码", 14).total(),
                 GridColumn("pjmc", "配件名称", 16).count(),
                 GridColumn("cx", "车型"),
                 GridColumn("cd", "产地"),
                 GridColumn("dw", "单位", 5),
                 GridColumn("jhdj", "参考进价").money(),
                 GridColumn("xsdj", "参考售价").money(),
                 GridColumn("jhdj1", "最高进价").money(),
                 GridColumn("xsdj1", "最低售价").money(),
                 GridColumn("cxpp", "车型品牌"),
                 GridColumn("pjfl", "配件分类"),
                 GridColumn("pjgg", "配件规格"),
                 GridColumn("txm", "配件条码", 14),
                 GridColumn("pjbz", "配件备注", 20)};
    return s;
}

} // namespace

TForm_zl_pjsx::TForm_zl_pjsx(Session &session, QWidget *parent)
    : RecordListWindow(session, attributeSetup(), parent)
{
    // Names the same table and column that the list itself reads, so the search box and the grid
    // draw on the same part names.
    addNameSearch(QStringLiteral("配件名称:"), QStringLiteral("pjmc"),
                  QStringLiteral("Attributes"));
    addLineFilter(QStringLiteral("配件编码:"), QStringLiteral("pjbm"));
    addChoiceFilter(QStringLiteral("车型品牌:"), QStringLiteral("cxpp"),
                    QStringLiteral("车型品牌"));
    addChoiceFilter(QStringLiteral("车型:"), QStringLiteral("cx"), QStringLiteral("车型"));
    addChoiceFilter(QStringLiteral("产地:"), QStringLiteral("cd"), QStringLiteral("产地"));
    addChoiceFilter(QStringLiteral("配件分类:"), QStringLiteral("pjfl"),
                    QStringLiteral("配件分类"));
    addLineFilter(QStringLiteral("配件条码:"), QStringLiteral("txm"));
    addLineFilter(QStringLiteral("配件规格:"), QStringLiteral("pjgg"));
    // The two lists run in parallel: zv227 stands with the add caption, zv228 with edit and zv229
    // with delete. Keep their order in step.
    addRecordButtons(
        {QStringLiteral("新增属性"), QStringLiteral("修改属性"), QStringLiteral("删除属性")},
        {QStringLiteral("zv227"), QStringLiteral("zv228"), QStringLiteral("zv229")});
    addExportButton();
    addPrintButton(QStringLiteral("打印属性"));
    addExactMatchItem();
    addDesignItem(QStringLiteral("2.设计报表"), QStringLiteral("pjsx"));
    addShortcutItem();
    printUnderTitle(caption());
    // Stores a callback instead of a finished statement, so the filter bar is read when the query
    // is built.
    setQueryBuilder([this] { return query(); });
}

std::optional<ListQuery> TForm_zl_pjsx::query()
{
    // The shop condition goes in first and does not depend on the bar, so with no filter filled in
    // the list is still limited by it.
    SqlFilter f = shopFilter();
    addBarFilters(f);
    return selectFrom(QStringLiteral("Attributes"), f);
}

QDialog *TForm_zl_pjsx::recordDialog(int id)
{
    // `this` is passed twice: as the list the dialog works with and as its Qt parent. An id of 0
    // opens the dialog for a new row.
    return new TForm_zl_pjsx_ae(session(), this, id, this);
}

Status TForm_zl_pjsx::removeRecord(int id)
{
    // The status goes back to the base class unexamined; nothing is reported here.
    return part_attributes_delete(session().db(), session().globals(), id);
}
