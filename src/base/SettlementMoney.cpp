/*
 * Derives the discount, the receivable and the proposed receipt, in that order.
 */
#include "SettlementMoney.h"

#include "Dialect.h"

double settlement_receivable(double pjje, double yf_je, double yh_je)
{
    return dialect::round2(pjje + yf_je - yh_je);
}

double settlement_discount_for_rate(double pjje, double rate)
{
    return dialect::round2(pjje - rate * pjje);
}

double settlement_proposed_receipt(double yfje, const QString &paymentFlag)
{
    return paymentFlag == u"1" ? dialect::round2(yfje) : 0.0;
}

void SettlementMoney::recompute()
{
    yfje = settlement_receivable(pjje, yf_je, yh_je);
    // Needs the new yfje, and replaces any amount already entered in bcfk.
    bcfk = settlement_proposed_receipt(yfje, paymentFlag);
}

void SettlementMoney::setRate(double rate)
{
    yh_zk = rate;
    // With pjje 200, yf_je 10 and rate 0.9, yh_je becomes 20 and yfje 190.
    yh_je = settlement_discount_for_rate(pjje, rate);
    recompute();
}
