#pragma once

#include <QString>

// The money fields of a settlement or payment dialog, kept in step by one set of rules: the
// receivable (or payable) is parts + freight − discount; the amount paid now is proposed as the
// whole receivable when the payment method is paid on the spot, else 0; a discount rate sets
// the discount. Every amount is rounded to cents.
struct SettlementMoney
{
    double pjje = 0.0;   // parts amount (sum of the lines' amounts), read-only
    double yf_je = 0.0;  // freight
    double yh_zk = 1.0;  // discount rate: 1 no discount, 0.9 ten per cent off
    double yh_je = 0.0;  // discount amount
    double yfje = 0.0;   // receivable, read-only
    double bcfk = 0.0;   // received now
    QString paymentFlag; // `bs` of the payment method: "1" paid on the spot

    // Receivable = parts + freight − discount; received proposed = the receivable when paid on
    // the spot, else 0. Run after every change of freight, discount or payment method.
    void recompute();
    // A new discount rate sets the discount to parts − rate × parts, then recomputes.
    void setRate(double rate);
};

double settlement_receivable(double pjje, double yf_je, double yh_je);
double settlement_discount_for_rate(double pjje, double rate);
double settlement_proposed_receipt(double yfje, const QString &paymentFlag);
