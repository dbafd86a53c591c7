/*
 * Describes purchase documents to the shared AuditWindow, which receives the description once, at
 * construction, together with the pending flag. The code holds only data: captions, the columns of
 * the document and line grids, table names and the side. The window adds no behaviour of its own.
 */
#include "TForm_zw_jxsh_jhsh.h"

namespace {

AuditWindowKind purchaseAudit()
{
    AuditWindowKind k;
    k.setup.className = QStringLiteral("TForm_zw_jxsh_jhsh");
    k.setup.caption = QStringLiteral("进货审核");
    k.setup.templateName = QStringLiteral("rkd");
    // The supplier column gysmc is named again in partyColumn below, so a change to one needs the
    // same change to the other.
    k.setup.columns = {GridColumn("zvdate", "业务日期").total(),
                       GridColumn("zvcode", "业务单号", 16).count(),
                       GridColumn("gysmc", "供应商名称", 16),
                       GridColumn("fkfs", "付款方式"),
                       GridColumn("fplx", "发票类型"),
                       GridColumn("pjje", "进货金额").money().sum(),
                       GridColumn("szzh", "收款帐户"),
                       GridColumn("zdy", "制单员"),
                       GridColumn("ywy", "业务员"),
                       GridColumn("fhfs", "发货方式"),
                       GridColumn("dbfs", "打包方式"),
                       GridColumn("djbz", "单据备注", 20)};
    // Quantities and purchase amounts are summed, but unit prices are only formatted as money,
    // because a sum of prices has no meaning. Two pieces at 10 and three at 20 make 5 pieces and
    // 80 in all; the 30 from adding the prices would say nothing.
    k.detailColumns = {GridColumn("pjbm", "配件编码").total(),
                       GridColumn("pjmc", "配件名称", 14).count(),
                       GridColumn("cx", "车型"),
                       GridColumn("cd", "产地"),
                       GridColumn("dw", "单位", 6),
                       GridColumn("ck", "仓库"),
                       GridColumn("hw", "货位"),
                       GridColumn("sl", "数量", 8).sum(),
                       GridColumn("jhdj", "进货单价").money(),
                       GridColumn("jhje", "进货金额").money().sum(),
                       GridColumn("xsdj", "销售单价").money(),
                       GridColumn("pfdj", "批发单价").money(),
                       GridColumn("dbdj", "调拨单价").money(),
                       GridColumn("ycdj", "原厂单价").money(),
                       GridColumn("wbdj", "外币单价").money(),
                       GridColumn("pjgg", "配件规格"),
                       GridColumn("pjfl", "配件分类"),
                       GridColumn("cxpp", "车型品牌"),
                       GridColumn("tycx", "通用车型"),
                       GridColumn("ycbm", "原厂编码"),
                       GridColumn("tyjh", "通用件号"),
                       GridColumn("pjbz", "配件备注", 16)};
    k.headerTable = QStringLiteral("Storage");
    k.lineTable = QStringLiteral("StorageList");
    k.partyColumn = QStringLiteral("gysmc");
    k.partyLabel = QStringLiteral("供应商名称:");
    k.partyTable = QStringLiteral("Supplier");
    k.auditCaption = QStringLiteral("审核入库");
    // Tells the shared window that this is the purchase side; the sales audit sets the same field
    // to true.
    k.salesSide = false;
    return k;
}

} // namespace

TForm_zw_jxsh_jhsh::TForm_zw_jxsh_jhsh(Session &session, bool pending, QWidget *parent)
    : AuditWindow(session, purchaseAudit(), pending, parent)
{
}
