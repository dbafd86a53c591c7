#pragma once

#include "Settlement.h"
#include "ShopDialog.h"

class MoneyEdit;
class PinyinComboBox;
class QCheckBox;
class QDateEdit;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class Session;
class TForm_xs_xsd;

// The settlement dialog of a sales order ("销售"): freight, discount, payment method, invoice
// type, money account and the amount received; settling posts the document, books the money,
// prints it when asked and moves the sales window on to a new document.
class TForm_xs_xsd_js : public ShopDialog
{
    Q_OBJECT
public:
    // `window` hands over the parts amount, the number, the customer and its other boxes.
    TForm_xs_xsd_js(Session &session, TForm_xs_xsd &window, QWidget *parent = nullptr);

    const SettlementMoney &money() const { return m_money; }
    // Whether the last press of "结算(F1)" settled the document.
    bool settled() const { return m_settled; }

protected:
    void firstShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillLists();
    void showMoney();
    void freightOrDiscountChanged();
    void rateChanged();
    void paymentChosen(const QString &method);
    void invoiceChosen(const QString &type);
    void settle();
    void openDesigner();

    Session &m_session;
    TForm_xs_xsd &m_window;
    SettlementMoney m_money;
    double m_taxRate = 0.0;
    bool m_settled = false;
    bool m_showing = false;

    QLineEdit *m_zvcode;
    QLineEdit *m_khmc;
    MoneyEdit *m_pjje;
    MoneyEdit *m_yf_je;
    QDoubleSpinBox *m_yh_zk;
    MoneyEdit *m_yh_je;
    MoneyEdit *m_yfje;
    MoneyEdit *m_bcfk;
    PinyinComboBox *m_fkfs;
    PinyinComboBox *m_fplx;
    QDateEdit *m_zvdate;
    PinyinComboBox *m_ywy;
    QLineEdit *m_djbz;
    PinyinComboBox *m_szzh;
    PinyinComboBox *m_fhfs;
    PinyinComboBox *m_dbfs;
    QCheckBox *m_cksh;
    QCheckBox *m_ckdy;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QPushButton *m_repayment;
};
