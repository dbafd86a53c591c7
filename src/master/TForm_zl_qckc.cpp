/*
 * Sets up a list window over the Stock rows marked bs = '1' and leaves the generic work to its
 * base class. The constructor hands the column setup up, fills the filter bar and menus, and
 * finally registers query() as the source of the list's statement. Beyond that statement, the
 * window supplies the dialog for one row and the deletion of one row.
 */
#include "TForm_zl_qckc.h"

#include "DropDownSearch.h"
#include "OpeningStock.h"
#include "PinyinComboBox.h"
#include "Session.h"
#include "TForm_zl_pjform.h"
#include "TForm_zl_qckc_ae.h"

#include <QLineEdit>

namespace {

ListWindowSetup openingSetup()
{
    ListWindowSetup s;
    s.className = QStringLiteral("TForm_zl_qckc");
    s.caption = QStringLiteral("期初库存登记");
    s.templateName = QStringLiteral("kc");
    auto c = [](const char *field, const char *title, int width = 10) {
        return GridColumn(QString::fromLatin1(field), QString::fromUtf8(title), width);
    };
    // The field names must match the columns selected in query(). The id is selected there too but
    // has no column here.
    s.columns = {c("pjbm", "配件编码", 14).total(),
                 c("pjmc", "配件名称", 16).count(),
                 c("cx", "车型"),
                 c("cd", "产地"),
                 c("dw", "单位", 5),
                 c("sl", "期初数量", 8).sum(),
                 c("jhdj", "进货单价").money(),
                 c("jhje", "进货金额").money().sum(),
                 c("xsdj", "销售单价").money(),
                 c("pfdj", "批发单价").money(),
                 c("dbdj", "调拨单价").money(),
                 c("ycdj", "原厂单价").money(),
                 c("wbdj", "外币单价").money(),
                 c("hw", "货位"),
                 c("ck", "仓库"),
                 c("cxpp", "车型品牌"),
                 c("pjfl", "配件分类"),
                 c("pjgg", "配件规格"),
                 c("txm", "配件条码", 14),
                 c("pjbz", "配件备注", 20)};
    return s;
}

} // namespace

TForm_zl_qckc::TForm_zl_qckc(Session &session, QWidget *parent)
    : RecordListWindow(session, openingSetup(), parent)
{
    // The name search repeats the bs = '1' condition of query(), so the two have to be changed
    // together.
    addNameSearch(QStringLiteral("配件名称:"), QStringLiteral("pjmc"),
                  QStringLiteral("Stock"), QStringLiteral("bs = '1'"));
    addLineFilter(QStringLiteral("配件编码:"), QStringLiteral("pjbm"));
    addChoiceFilter(QStringLiteral("车型品牌:"), QStringLiteral("cxpp"),
                    QStringLiteral("车型品牌"));
    addChoiceFilter(QStringLiteral("车型:"), QStringLiteral("cx"), QStringLiteral("车型"));
    addChoiceFilter(QStringLiteral("配件分类:"), QStringLiteral("pjfl"),
                    QStringLiteral("配件分类"));
    addLineFilter(QStringLiteral("配件条码:"), QStringLiteral("txm"));
    addChoiceFilter(QStringLiteral("产地:"), QStringLiteral("cd"), QStringLiteral("产地"));
    addLineFilter(QStringLiteral("配件规格:"), QStringLiteral("pjgg"));
    // The two lists run in parallel: the first code belongs to the first caption, and so on.
    addRecordButtons(
        {QStringLiteral("新增库存"), QStringLiteral("修改库存"), QStringLiteral("删除库存")},
        {QStringLiteral("zv236"), QStringLiteral("zv237"), QStringLiteral("zv238")});
    addExportButton();
    addPrintButton(QStringLiteral("打印库存"));
    addExactMatchItem();
    addDesignItem(QStringLiteral("2.设计报表"), QStringLiteral("kc"));
    addShortcutItem();
    addCloseItem();
    printUnderTitle(QStringLiteral("初期库存清单"));
    // The lambda runs query() each time it is called, so the filter bar is read then and not now.
    setQueryBuilder([this] { return query(); });
}

std::optional<ListQuery> TForm_zl_qckc::query()
{
    SqlFilter f = shopFilter();
    f.add(QStringLiteral("bs = '1'"));
    addBarFilters(f);
    // The WHERE text and the bound values come from the same filter, so neither may be changed
    // alone. The highest id comes first.
    return ListQuery{
        QStringLiteral(
            "SELECT id, pjbm, pjmc, cx, cd, dw, sl, jhdj, jhje, xsdj, pfdj, dbdj, ycdj, wbdj, hw, "
            "ck, cxpp, pjfl, pjgg, txm, pjbz FROM Stock") +
            f.where() + QStringLiteral(" ORDER BY id DESC"),
        f.values()};
}

QDialog *TForm_zl_qckc::recordDialog(int id)
{
    // An id of 0 opens the dialog for a new row. The window is passed twice, as the list the
    // dialog belongs to and as its parent.
    return new TForm_zl_qckc_ae(session(), this, id, this);
}

Status TForm_zl_qckc::removeRecord(int id)
{
    return opening_stock_delete(session().db(), session().globals(), id);
}
