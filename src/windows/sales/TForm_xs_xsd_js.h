#pragma once

#include "Settlement.h"
#include "ShopDialog.h"

class MoneyPanel;
class PinyinComboBox;
class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class SalesDocumentWindow;
class Session;

// The settlement dialog of a sales-side document ("销售" for the sales order): freight,
// discount, payment method, invoice type, money account and the amount received; settling posts
// the document, books the money, prints it when asked and moves the window on to a new
// document. Its class name and texts are those of the window's kind.
class TForm_xs_xsd_js : public ShopDialog
{
    Q_OBJECT
public:
    // `window` hands over the parts amount, the number, the customer and its other boxes.
    TForm_xs_xsd_js(Session &session, SalesDocumentWindow &window, QWidget *parent = nullptr);

    const SettlementMoney &money() const;
    // Whether the last press of "结算(F1)" settled the document.
    bool settled() const { return m_settled; }

protected:
    void firstShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillLists();
    void paymentChosen(const QString &method);
    void invoiceChosen(const QString &type);
    void settle();
    void openDesigner();

    Session &m_session;
    SalesDocumentWindow &m_window;
    double m_taxRate = 0.0;
    bool m_settled = false;
    bool m_showing = false;

    QLineEdit *m_zvcode;
    QLineEdit *m_khmc;
    MoneyPanel *m_money;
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
