#pragma once

#include "SettlementMoney.h"

#include <QWidget>

class MoneyEdit;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;

// The money fields of a settlement or payment dialog: parts amount (read-only), freight,
// discount rate with its notes, discount amount, receivable (read-only) and paid now. It keeps
// them in step by the settlement money rules as the user types: freight and discount recompute
// the receivable and the proposed payment, a rate sets the discount, a payment method's flag
// proposes the whole receivable or nothing. The boxes take only what can be a number.
class MoneyPanel : public QWidget
{
    Q_OBJECT
public:
    // The labels of the rows (sales: "配件金额:", "运输费用:", "优惠金额:", "应收总额:",
    // "本次收款:").
    struct Labels
    {
        QString pjje = QStringLiteral("配件金额:");
        QString yf_je = QStringLiteral("运输费用:");
        QString yh_je = QStringLiteral("优惠金额:");
        QString yfje = QStringLiteral("应收总额:");
        QString bcfk = QStringLiteral("本次收款:");
    };

    explicit MoneyPanel(QWidget *parent = nullptr);
    explicit MoneyPanel(const Labels &labels, QWidget *parent = nullptr);

    // Shows a new set of values (recomputed by the caller).
    void setMoney(const SettlementMoney &money);
    const SettlementMoney &money() const { return m_money; }
    // A payment method was chosen: its flag, then the money is recomputed.
    void setPaymentFlag(const QString &flag);

    // Takes what is being typed in a money box now; false (after the box's message) when it is
    // refused.
    bool commitTyping();

    // The box the dialog starts in.
    MoneyEdit *freightBox() const { return m_yf_je; }

Q_SIGNALS:
    // After every change of the values.
    void moneyChanged();

private:
    void show(const SettlementMoney &money);
    void freightOrDiscountChanged();
    void rateChanged();

    SettlementMoney m_money;
    bool m_showing = false;
    MoneyEdit *m_pjje;
    MoneyEdit *m_yf_je;
    QDoubleSpinBox *m_yh_zk;
    MoneyEdit *m_yh_je;
    MoneyEdit *m_yfje;
    MoneyEdit *m_bcfk;
};
