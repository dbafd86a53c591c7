/*
 * Describes how the sales-side document windows differ and prepares the settlement start that fits
 * each kind. salesKind fills in the settings the kinds share, and each window function then
 * overrides or clears what differs, so a change in salesKind reaches all five kinds unless they
 * set the value themselves. The two functions at the end apply a kind's payment setting, narrowing
 * the methods offered and adjusting the start values from settlement_start to match.
 */
#include "DocumentWindowKind.h"

namespace {

// The sales order's description with the names of another kind: "TForm_xs_<code>" and its
// dialogs "_add", "_edit", "_jj", "_js", "_open", "_open_bjzr".
DocumentWindowKind salesKind(DocumentKind kind, const QString &code, const QString &caption)
{
    DocumentWindowKind k;
    k.kind = kind;
    k.className = QStringLiteral("TForm_xs_") + code;
    k.caption = caption;
    k.party = PartySide::Customer;
    // The dialog names are built from the class name: code "xsd" gives "TForm_xs_xsd" and then
    // "TForm_xs_xsd_add". Changing the class name therefore renames every dialog of the kind.
    k.addDialog = k.className + QStringLiteral("_add");
    k.editDialog = k.className + QStringLiteral("_edit");
    k.urgentDialog = k.className + QStringLiteral("_jj");
    k.settleDialog = k.className + QStringLiteral("_js");
    k.openDialog = k.className + QStringLiteral("_open");
    k.quotationImportDialog = k.className + QStringLiteral("_open_bjzr");
    k.settleButton = QStringLiteral("结算(F1)");
    k.packingLabel = QStringLiteral("包  装:");
    k.repaymentDate = true;
    k.paymentMethods = PaymentMethods::All;
    k.reportName = caption;
    // None of the window functions replaces this, so all five kinds share one report template and
    // differ only in the report name.
    k.reportTemplate = QStringLiteral("xsd");
    k.creditCheck = true;
    return k;
}

} // namespace

const DocumentWindowKind &sales_order_window()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference. The initialisation of a function's static runs once, even with several threads.
    // The other window functions work the same way.
    static const DocumentWindowKind kind = [] {
        DocumentWindowKind k =
            salesKind(DocumentKind::SalesOrder, QStringLiteral("xsd"), QStringLiteral("销售单"));
        k.settleCaption = QStringLiteral("销售");
        k.packingLabel = QStringLiteral("包 装:");
        k.oldRight = QStringLiteral("zv122");
        k.voidRight = QStringLiteral("zv125");
        k.urgentRight = QStringLiteral("zv147");
        k.openAwaitingRight = QStringLiteral("zv123");
        k.openSettledRight = QStringLiteral("zv124");
        k.searchKind = QStringLiteral("XSD");
        k.urgentQuantityNotice = QStringLiteral("【销售数量】大于【拿货数量】不能销售！");
        k.partNameKind = QStringLiteral("XS");
        return k;
    }();
    return kind;
}

const DocumentWindowKind &pre_sale_window()
{
    static const DocumentWindowKind kind = [] {
        DocumentWindowKind k =
            salesKind(DocumentKind::PreSale, QStringLiteral("ysd"), QStringLiteral("预售单"));
        k.settleCaption = QStringLiteral("预售");
        // This is the only kind that narrows the payment methods, so it alone takes the longer
        // path through settlement_start_for.
        k.paymentMethods = PaymentMethods::OnAccountOnly;
        k.oldRight = QStringLiteral("zv127");
        k.voidRight = QStringLiteral("zv130");
        k.urgentRight = QStringLiteral("zv148");
        k.openAwaitingRight = QStringLiteral("zv128");
        k.openSettledRight = QStringLiteral("zv129");
        k.searchKind = QStringLiteral("YSD");
        k.urgentQuantityNotice = QStringLiteral("【预售数量】大于【拿货数量】不能预售！");
        k.partNameKind = QStringLiteral("YS");
        return k;
    }();
    return kind;
}

const DocumentWindowKind &quotation_window()
{
    static const DocumentWindowKind kind = [] {
        DocumentWindowKind k =
            salesKind(DocumentKind::Quotation, QStringLiteral("bjd"), QStringLiteral("报价单"));
        // salesKind names an import dialog for every kind, so a kind without one has to clear it.
        // A quotation is itself the source of such an import.
        k.quotationImportDialog.clear();
        k.settleCaption = QStringLiteral("报价");
        k.settleButton = QStringLiteral("报价(F1)");
        k.repaymentDate = false;
        k.oldRight = QStringLiteral("zv132");
        k.voidRight = QStringLiteral("zv135");
        k.urgentRight = QStringLiteral("zv149");
        k.openAwaitingRight = QStringLiteral("zv133");
        k.openSettledRight = QStringLiteral("zv134");
        k.searchKind = QStringLiteral("BJD");
        k.urgentQuantityNotice = QStringLiteral("【报价数量】大于【拿货数量】不能报价！");
        k.partNameKind = QStringLiteral("BJ");
        // A quotation skips the credit check and the repayment date that salesKind switches on,
        // and is the only kind to set historyQuotations.
        k.creditCheck = false;
        k.historyQuotations = true;
        return k;
    }();
    return kind;
}

const DocumentWindowKind &transfer_out_window()
{
    static const DocumentWindowKind kind = [] {
        // A transfer keeps the shared repayment date, credit check and full choice of payment
        // methods; only names, rights and notices are its own.
        DocumentWindowKind k = salesKind(DocumentKind::TransferOut, QStringLiteral("dbd"),
                                         QStringLiteral("销售调拨单"));
        k.settleCaption = QStringLiteral("销售调拨");
        k.oldRight = QStringLiteral("zv137");
        k.voidRight = QStringLiteral("zv140");
        k.urgentRight = QStringLiteral("zv11");
        k.openAwaitingRight = QStringLiteral("zv138");
        k.openSettledRight = QStringLiteral("zv139");
        k.searchKind = QStringLiteral("DBD");
        k.urgentQuantityNotice = QStringLiteral("【调拨数量】大于【拿货数量】不能调拨！");
        k.partNameKind = QStringLiteral("DB");
        return k;
    }();
    return kind;
}

const DocumentWindowKind &sales_return_window()
{
    static const DocumentWindowKind kind = [] {
        DocumentWindowKind k = salesKind(DocumentKind::SalesReturn, QStringLiteral("thd"),
                                         QStringLiteral("销售退货单"));
        // With no urgent dialog, the urgent right and quantity notice are not set below and keep
        // their defaults.
        k.urgentDialog.clear();
        k.quotationImportDialog.clear();
        k.settleCaption = QStringLiteral("销售退货");
        k.repaymentDate = false;
        k.oldRight = QStringLiteral("zv142");
        k.voidRight = QStringLiteral("zv145");
        k.openAwaitingRight = QStringLiteral("zv143");
        k.openSettledRight = QStringLiteral("zv144");
        k.searchKind = QStringLiteral("THD");
        k.creditCheck = false;
        // th_bs is among the fields document_lines reads, and only the return window adds it as an
        // extra column.
        k.extraLineColumns = {{QStringLiteral("th_bs"), QStringLiteral(" ")}};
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
    // Flag "0" marks the on-account methods. The dictionary's order is kept, and the result is
    // empty when no method has that flag.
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
    // A failure and a kind that allows all methods are passed on unchanged; everything below
    // serves the restricted kinds.
    if (!start || kind.paymentMethods == PaymentMethods::All)
        return start;
    // A document that is already settled keeps its stored method name, even if that method would
    // not be offered now. Only the flag and the account are refreshed.
    if (docstate::settled(memory.old_kd_bs)) {
        // The stored method's flag and account as the dictionary has them now.
        auto method = payment_method(db, g, start->fkfs);
        if (!method)
            return Result<SettlementStart>::failure(method.error());
        // If the dictionary no longer has the stored method, it is treated as on account, with
        // flag "0" and no account.
        start->money.paymentFlag = *method ? (*method)->bs : QStringLiteral("0");
        start->szzh = *method ? (*method)->szzh : QString();
        // Has to come after the flag is replaced, so that recompute works with the new flag and
        // not the one settlement_start put there.
        start->money.recompute();
        return start;
    }
    auto methods = dictionary_choices(db, g, QStringLiteral("付款方式"));
    if (!methods)
        return Result<SettlementStart>::failure(methods.error());
    // For a document not yet settled, the method settlement_start proposed is replaced by the
    // default among those offered. If none is offered, name, flag and account all become empty, so
    // nothing of the earlier proposal remains.
    const auto method = default_choice(offered_payment_methods(*methods, kind.paymentMethods));
    start->fkfs = method ? method->name : QString();
    start->money.paymentFlag = method ? method->bs : QString();
    start->szzh = method ? method->szzh : QString();
    start->money.recompute();
    return start;
}
