/*
 * Links five money boxes and a rate spin box to the one set of values in m_money. A change of
 * freight, discount or rate is applied to a copy by SettlementMoney's own methods, and show() then
 * stores the copy, writes the boxes and emits moneyChanged(). While show() writes, m_showing makes
 * the change handlers return at once.
 */
#include "MoneyPanel.h"

#include "MoneyEdit.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpressionValidator>

MoneyPanel::MoneyPanel(QWidget *parent) : MoneyPanel(Labels{}, parent) {}

MoneyPanel::MoneyPanel(const Labels &labels, QWidget *parent) : QWidget(parent)
{
    // What may stand in a money box while it is typed: a sign, digits with thousands
    // separators, one decimal point. Letters never get in.
    const QRegularExpression typing(QStringLiteral(R"([+-]?[0-9,]*\.?[0-9]*)"));
    // Each part of the pattern is optional, so half-typed text such as "-" or "12." passes the
    // validator, editingFinished is still emitted and MoneyEdit::commit() decides.
    auto money = [&](const QString &name, bool readOnly) {
        auto *box = new MoneyEdit(this);
        box->setObjectName(name);
        box->setReadOnly(readOnly);
        box->setValidator(new QRegularExpressionValidator(typing, box));
        return box;
    };
    m_pjje = money(QStringLiteral("pjje"), true);
    m_yf_je = money(QStringLiteral("yf_je"), false);
    m_yh_zk = new QDoubleSpinBox(this);
    m_yh_zk->setObjectName(QStringLiteral("yh_zk"));
    m_yh_zk->setDecimals(2);
    m_yh_zk->setRange(0.0, 10.0);
    m_yh_zk->setSingleStep(0.05);
    // Set before the signals are connected, so this start value does not run rateChanged().
    m_yh_zk->setValue(1.0);
    m_yh_je = money(QStringLiteral("yh_je"), false);
    m_yfje = money(QStringLiteral("yfje"), true);
    m_bcfk = money(QStringLiteral("bcfk"), false);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    auto row = [&](int r, const QString &label, QWidget *box) {
        grid->addWidget(new QLabel(label, this), r, 0);
        grid->addWidget(box, r, 1);
    };
    row(0, labels.pjje, m_pjje);
    row(1, labels.yf_je, m_yf_je);
    auto *rate = new QHBoxLayout;
    rate->addWidget(m_yh_zk);
    rate->addWidget(new QLabel(QStringLiteral("折"), this));
    rate->addWidget(new QLabel(QStringLiteral("折扣: 1为不打折"), this));
    rate->addWidget(new QLabel(QStringLiteral("0.9为打9折"), this));
    grid->addLayout(rate, 2, 1);
    row(3, labels.yh_je, m_yh_je);
    row(4, labels.yfje, m_yfje);
    row(5, labels.bcfk, m_bcfk);

    connect(m_yf_je, &MoneyEdit::valueChanged, this, &MoneyPanel::freightOrDiscountChanged);
    connect(m_yh_je, &MoneyEdit::valueChanged, this, &MoneyPanel::freightOrDiscountChanged);
    connect(m_yh_zk, &QDoubleSpinBox::valueChanged, this, &MoneyPanel::rateChanged);
    connect(m_bcfk, &MoneyEdit::valueChanged, this, [this](double v) {
        if (m_showing)
            return;
        // Only stored: a recompute could replace the amount just typed with the proposed one.
        m_money.bcfk = v;
        Q_EMIT moneyChanged();
    });
}

void MoneyPanel::setMoney(const SettlementMoney &money)
{
    show(money);
}

void MoneyPanel::setPaymentFlag(const QString &flag)
{
    SettlementMoney m = m_money;
    m.paymentFlag = flag;
    m.recompute();
    show(m);
}

bool MoneyPanel::commitTyping()
{
    // Only the box with the focus can hold text whose editing has not ended. An accepted change
    // emits valueChanged inside commit(), so m_money is up to date when this returns true.
    for (MoneyEdit *box : {m_yf_je, m_yh_je, m_bcfk})
        if (box->hasFocus() && !box->commit())
            return false;
    return true;
}

// The name hides QWidget::show() within this class; that one needs its qualified name.
void MoneyPanel::show(const SettlementMoney &money)
{
    // The values shown are already in step: the boxes' own change signals must not recompute
    // them half-way.
    m_money = money;
    m_showing = true;
    m_pjje->setValue(m_money.pjje);
    m_yf_je->setValue(m_money.yf_je);
    m_yh_je->setValue(m_money.yh_je);
    m_yfje->setValue(m_money.yfje);
    m_bcfk->setValue(m_money.bcfk);
    m_showing = false;
    // Emitted last, after the flag is cleared, so a listener finds every value in step.
    Q_EMIT moneyChanged();
}

void MoneyPanel::freightOrDiscountChanged()
{
    if (m_showing)
        return;
    SettlementMoney m = m_money;
    // value() reads the text as it stands, so both boxes count whichever of them signalled.
    m.yf_je = m_yf_je->value();
    m.yh_je = m_yh_je->value();
    m.recompute();
    show(m);
}

void MoneyPanel::rateChanged()
{
    if (m_showing)
        return;
    SettlementMoney m = m_money;
    m.setRate(m_yh_zk->value());
    show(m);
}
