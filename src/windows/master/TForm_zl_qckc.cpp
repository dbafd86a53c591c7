/*
 * Sets up a RecordListWindow over those rows of the Stock table where bs is '1'. The constructor
 * builds the filter bar, buttons and menu items, and the base class calls back for the statement,
 * the edit dialog and the deletion. The bs condition appears twice, in the name search and in
 * query(), and the two must agree.
 */
#include "TForm_zl_qckc.h"

#include "DropDownSearch.h"
#include "OpeningStock.h"
#include "PinyinComboBox.h"
#include "RecordListWindow.h"
#include "Session.h"
#include "TForm_zl_qckc_ae.h"

#include <QLineEdit>

namespace {

ListWindowSetup openingSetup()
{
    ListWindowSetup s;
    s.className = QStringLiteral("TForm_zl_qckc");
    s.caption = QStringLiteral("期初库存登记");
    s.templateName = QStringLiteral("kc");
    // Quantity (sl) and purchase amount (jhje) are marked for summing; the unit prices are not,
    // since a sum of prices per piece would mean nothing.
    s.columns = {GridColumn("pjbm", "配件编码", 14).total(),
                 GridColumn("pjmc", "配件名称", 16).count(),
                 GridColumn("cx", "车型"),
                 GridColumn("cd", "产地"),
                 GridColumn("dw", "单位", 5),
                 GridColumn("sl", "期初数量", 8).sum(),
                 GridColumn("jhdj", "进货单价").money(),
                 GridColumn("jhje", "进货金额").money().sum(),
                 GridColumn("xsdj", "销售单价").money(),
                 GridColumn("pfdj", "批发单价").money(),
                 GridColumn("dbdj", "调拨单价").money(),
                 GridColumn("ycdj", "原厂单价").money(),
                 GridColumn("wbdj", "外币单价").money(),
                 GridColumn("hw", "货位"),
                 GridColumn("ck", "仓库"),
                 GridColumn("cxpp", "车型品牌"),
                 GridColumn("pjfl", "配件分类"),
                 GridColumn("pjgg", "配件规格"),
                 GridColumn("txm", "配件条码", 14),
                 GridColumn("pjbz", "配件备注", 20)};
    return s;
}

} // namespace

TForm_zl_qckc::TForm_zl_qckc(Session &session, QWidget *parent)
    : RecordListWindow(session, openingSetup(), parent)
{
    // Without the bs condition the search could offer names from other Stock rows, which the list
    // below would then not show.
    addNameSearch(QStringLiteral("配件名称:"), QStringLiteral("pjmc"), QStringLiteral("Stock"),
                  QStringLiteral("bs = '1'"));
    addLineFilter(QStringLiteral("配件编码:"), QStringLiteral("pjbm"));
    addChoiceFilter(QStringLiteral("车型品牌:"), QStringLiteral("cxpp"),
                    QStringLiteral("车型品牌"));
    addChoiceFilter(QStringLiteral("车型:"), QStringLiteral("cx"), QStringLiteral("车型"));
    addChoiceFilter(QStringLiteral("配件分类:"), QStringLiteral("pjfl"),
                    QStringLiteral("配件分类"));
    addLineFilter(QStringLiteral("配件条码:"), QStringLiteral("txm"));
    addChoiceFilter(QStringLiteral("产地:"), QStringLiteral("cd"), QStringLiteral("产地"));
    addLineFilter(QStringLiteral("配件规格:"), QStringLiteral("pjgg"));
    // Captions and rights correspond by position: zv236 with add, zv237 with edit, zv238 with
    // delete.
    addRecordButtons(
        {QStringLiteral("新增库存"), QStringLiteral("修改库存"), QStringLiteral("删除库存")},
        {QStringLiteral("zv236"), QStringLiteral("zv237"), QStringLiteral("zv238")});
    addExportButton();
    addPrintButton(QStringLiteral("打印库存"));
    addExactMatchItem();
    addDesignItem(QStringLiteral("2.设计报表"), QStringLiteral("kc"));
    addShortcutItem();
    addCloseItem();
    // The printed title is a text of its own and differs from the window caption, so changing one
    // leaves the other as it is.
    printUnderTitle(QStringLiteral("初期库存清单"));
    // The builder runs query() anew on each call and so picks up the current state of the filter
    // bar.
    setQueryBuilder([this] { return query(); });
}

std::optional<ListQuery> TForm_zl_qckc::query()
{
    SqlFilter f = shopFilter();
    // Added whatever the user enters, next to the shop condition. Dropping it would let the list
    // show, and offer for editing, Stock rows of other kinds.
    f.add(QStringLiteral("bs = '1'"));
    addBarFilters(f);
    return selectFrom(QStringLiteral("Stock"), f);
}

QDialog *TForm_zl_qckc::recordDialog(int id)
{
    // The window serves both as the list the dialog works with and as its parent; an id of 0 means
    // a new row.
    return new TForm_zl_qckc_ae(session(), this, id, this);
}

Status TForm_zl_qckc::removeRecord(int id)
{
    // Deletes through the opening-stock call and not a general Stock deletion, and leaves the
    // result for the base class to handle.
    return opening_stock_delete(session().db(), session().globals(), id);
}
