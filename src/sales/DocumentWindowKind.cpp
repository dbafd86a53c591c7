#include "DocumentWindowKind.h"

const DocumentWindowKind &sales_order_window()
{
    static const DocumentWindowKind kind = [] {
        DocumentWindowKind k;
        k.kind = DocumentKind::SalesOrder;
        k.className = QStringLiteral("TForm_xs_xsd");
        k.caption = QStringLiteral("销售单");
        k.party = PartySide::Customer;
        k.addDialog = QStringLiteral("TForm_xs_xsd_add");
        k.editDialog = QStringLiteral("TForm_xs_xsd_edit");
        k.urgentDialog = QStringLiteral("TForm_xs_xsd_jj");
        k.settleDialog = QStringLiteral("TForm_xs_xsd_js");
        k.openDialog = QStringLiteral("TForm_xs_xsd_open");
        k.quotationImportDialog = QStringLiteral("TForm_xs_xsd_open_bjzr");
        k.settleCaption = QStringLiteral("销售");
        k.settleButton = QStringLiteral("结算(F1)");
        k.packingLabel = QStringLiteral("包 装:");
        k.repaymentDate = true;
        k.paymentMethods = PaymentMethods::All;
        k.oldRight = QStringLiteral("zv122");
        k.voidRight = QStringLiteral("zv125");
        k.urgentRight = QStringLiteral("zv147");
        k.openAwaitingRight = QStringLiteral("zv123");
        k.openSettledRight = QStringLiteral("zv124");
        k.searchKind = QStringLiteral("XSD");
        k.reportName = QStringLiteral("销售单");
        k.reportTemplate = QStringLiteral("xsd");
        k.urgentQuantityNotice = QStringLiteral("【销售数量】大于【拿货数量】不能销售！");
        k.partNameKind = QStringLiteral("XS");
        k.creditCheck = true;
        return k;
    }();
    return kind;
}

QList<DictionaryChoice> offered_payment_methods(const QList<DictionaryChoice> &methods,
                                                PaymentMethods offered)
{
    if (offered == PaymentMethods::All)
        return methods;
    QList<DictionaryChoice> onAccount;
    for (const DictionaryChoice &m : methods)
        if (m.bs.trimmed() == u"0")
            onAccount << m;
    return onAccount;
}

Result<SettlementStart> settlement_start_for(const QSqlDatabase &db, const Globals &g,
                                             const DocumentWindowKind &kind,
                                             const DocumentMemory &memory, double pjje)
{
    auto start = settlement_start(db, g, memory, pjje);
    if (!start || kind.paymentMethods == PaymentMethods::All || docstate::settled(memory.old_kd_bs))
        return start;
    auto methods = dictionary_choices(db, g, QStringLiteral("付款方式"));
    if (!methods)
        return Result<SettlementStart>::failure(methods.error());
    const auto method = default_choice(offered_payment_methods(*methods, kind.paymentMethods));
    start->fkfs = method ? method->name : QString();
    start->money.paymentFlag = method ? method->bs : QString();
    start->szzh = method ? method->szzh : QString();
    start->money.recompute();
    return start;
}
