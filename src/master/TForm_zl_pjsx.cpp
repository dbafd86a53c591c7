/*
 * Shows the part attributes of a shop as a searchable list and supplies what RecordListWindow
 * needs to add, edit and delete them. The constructor sets up the grid, filters and buttons and
 * registers query() as the source of the list's SQL. The base class then calls recordDialog() and
 * removeRecord() with the id of a row.
 */
#include "TForm_zl_pjsx.h"

#include "DropDownSearch.h"
#include "PartRecords.h"
#include "PinyinComboBox.h"
#include "Session.h"
#include "TForm_zl_pjform.h"
#include "TForm_zl_pjsx_ae.h"

#include <QLineEdit>

namespace {

ListWindowSetup attributeSetup()
{
    ListWindowSetup s;
    s.className = QStringLiteral("TForm_zl_pjsx");
    s.caption = QStringLiteral("配件属性");
    s.templateName = QStringLiteral("pjsx");
    // Field names are plain ASCII, while the titles are Chinese and have to be decoded as UTF-8. A
    // column without a width gets 10.
    auto c = [](const char *field, const char *title, int width = 10) {
        return GridColumn(QString::fromLatin1(field), QString::fromUtf8(title), width);
    };
    // The field names must match the columns selected in query().
    s.columns = {c("pjbm", "配件编码", 14).total(),
                 c("pjmc", "配件名称", 16).count(),
                 c("cx", "车型"),
                 c("cd", "产地"),
                 c("dw", "单位", 5),
                 c("jhdj", "参考进价").money(),
                 c("xsdj", "参考售价").money(),
                 c("jhdj1", "最高进价").money(),
                 c("xsdj1", "最低售价").money(),
                 c("cxpp", "车型品牌"),
                 c("pjfl", "配件分类"),
                 c("pjgg", "配件规格"),
                 c("txm", "配件条码", 14),
                 c("pjbz", "配件备注", 20)};
    return s;
}

} // namespace

TForm_zl_pjsx::TForm_zl_pjsx(Session &session, QWidget *parent)
    : RecordListWindow(session, attributeSetup(), parent)
{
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
    // Captions and rights pair up by position: add, edit, delete.
    addRecordButtons(
        {QStringLiteral("新增属性"), QStringLiteral("修改属性"), QStringLiteral("删除属性")},
        {QStringLiteral("zv227"), QStringLiteral("zv228"), QStringLiteral("zv229")});
    addExportButton();
    addPrintButton(QStringLiteral("打印属性"));
    addExactMatchItem();
    addDesignItem(QStringLiteral("2.设计报表"), QStringLiteral("pjsx"));
    addShortcutItem();
    printUnderTitle(caption());
    setQueryBuilder([this] { return query(); });
}

std::optional<ListQuery> TForm_zl_pjsx::query()
{
    // Starts from the shop's condition and then adds the filter bar's. The text and the values
    // must come from the same SqlFilter, or the placeholders and bound values no longer match.
    SqlFilter f = shopFilter();
    addBarFilters(f);
    // `id` is selected although no grid column shows it, because editing and deleting address a
    // row by it. Descending order puts the highest ids first.
    return ListQuery{
        QStringLiteral(
            "SELECT id, pjbm, pjmc, cx, cd, dw, jhdj, xsdj, jhdj1, xsdj1, cxpp, pjfl, pjgg, txm, "
            "pjbz FROM Attributes") +
            f.where() + QStringLiteral(" ORDER BY id DESC"),
        f.values()};
}

QDialog *TForm_zl_pjsx::recordDialog(int id)
{
    // The window is passed twice: as the list the dialog steps through and refreshes, and as its
    // Qt parent.
    return new TForm_zl_pjsx_ae(session(), this, id, this);
}

Status TForm_zl_pjsx::removeRecord(int id)
{
    return part_attributes_delete(session().db(), session().globals(), id);
}
