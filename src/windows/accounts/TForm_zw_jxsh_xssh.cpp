/*
 * Describes sales documents to the shared AuditWindow, in the same structure the purchase audit
 * fills. salesAudit builds a fresh description for each window, and the constructor passes it on
 * with the pending flag. Differences in behaviour between the two audits therefore come from these
 * values and not from code in this class.
 */
#include "TForm_zw_jxsh_xssh.h"

namespace {

AuditWindowKind salesAudit()
{
    AuditWindowKind k;
    k.setup.className = QStringLiteral("TForm_zw_jxsh_xssh");
    k.setup.caption = QStringLiteral("销售审核");
    k.setup.templateName = QStringLiteral("xsd");
    // The document grid takes its sales amount from C_xsje, while the line grid uses xsje, so the
    // two names are not interchangeable.
    k.setup.columns = {GridColumn("zvdate", "业务日期").total(),
                       GridColumn("zvcode", "业务单号", 16).count(),
                       GridColumn("khmc", "客户名称", 16),
                       GridColumn("fkfs", "付款方式"),
                       GridColumn("fplx", "发票类型"),
                       GridColumn("C_xsje", "销售金额").money().sum(),
                       GridColumn("szzh", "收款帐户"),
                       GridColumn("zdy", "制单员"),
                       GridColumn("ywy", "业务员"),
                       GridColumn("fhfs", "发货方式"),
                       GridColumn("dbfs", "打包方式"),
                       GridColumn("hkrq", "追款日期"),
                       GridColumn("djbz", "单据备注", 20)};
    // A line carries two selling prices, xsdj and kddj, each with an amount column of its own.
    // Both amounts are summed, as are the purchase amount and the quantity; the unit prices are
    // not.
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
                       GridColumn("xsje", "销售金额").money().sum(),
                       GridColumn("kddj", "开单单价").money(),
                       GridColumn("kdje", "开单金额").money().sum(),
                       GridColumn("pjgg", "配件规格"),
                       GridColumn("pjbz", "配件备注", 16)};
    k.headerTable = QStringLiteral("Sales");
    k.lineTable = QStringLiteral("SalesList");
    // This has to name the same column as the customer entry in the document grid above.
    k.partyColumn = QStringLiteral("khmc");
    k.partyLabel = QStringLiteral("客户名称:");
    k.partyTable = QStringLiteral("Customer");
    k.auditCaption = QStringLiteral("审核出库");
    k.salesSide = true;
    return k;
}

} // namespace

TForm_zw_jxsh_xssh::TForm_zw_jxsh_xssh(Session &session, bool pending, QWidget *parent)
    : AuditWindow(session, salesAudit(), pending, parent)
{
}
