#pragma once

#include "DocumentWindowKind.h"
#include "MoneyPanel.h"
#include "Printing.h"
#include "Settlement.h"
#include "ShopDialog.h"

class PinyinComboBox;
class QCheckBox;
class QDateEdit;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class Session;

// The settlement dialog of a document (sales "销售", purchase "入库" …): the number and the
// party, the money panel (parts amount, freight, discount, payable, paid now), payment method
// with its flag and account, invoice type with its rate, date, salesman, money account,
// delivery, packing and remark, the audit and print boxes, the settle button (F1) and
// "取消(Esc)"; Ctrl+Alt+P designs the document's print. A side gives its captions and names,
// its start values, what settling writes and what follows it.
class SettlementDialog : public ShopDialog
{
    Q_OBJECT
public:
    struct Setup
    {
        QString className;    // objectName of the dialog
        QString caption;      // "销售", "入库"
        QString settleButton; // "结算(F1)", "入库(F1)"
        QString partyLabel;   // "客户名称:", "供应商名称:"
        QString partyBox;     // "khmc", "gysmc"
        MoneyPanel::Labels moneyLabels;
        QString accountLabel; // "收款帐户:", "付款帐户:"
        QString packingLabel; // "包 装:"
        QString auditBox;     // "审核出库", "审核入库"
        QString auditName;    // its objectName and the system parameter that ticks it: "cksh"
        QString printName;    // the print box's name and parameter: "ckdy"
        PaymentMethods paymentMethods = PaymentMethods::All;
        report::DocumentSide side = report::DocumentSide::Sales;
        QString reportName;     // zv_codename of the print the designer shows: "销售单"
        QString reportTemplate; // "xsd"
        // The document as the window hands it over.
        QString number;
        DocumentParty party;
        double pjje = 0.0;
    };

    const SettlementMoney &money() const;
    // Whether the last press of the settle button settled the document.
    bool settled() const { return m_settled; }

protected:
    SettlementDialog(Session &session, const Setup &setup, QWidget *parent = nullptr);

    // Where the dialog starts (the dictionary defaults, or a document's earlier settlement).
    virtual Result<SettlementStart> startValues() = 0;
    // Writes the settlement; false when it was refused (the message was shown).
    virtual bool post(const SettlementInput &input) = 0;
    // After a settlement was written: print when asked, move the window on.
    virtual void afterPosted(const SettlementInput &input, bool print) = 0;

    void firstShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    Session &m_session;
    Setup m_setup;
    QHBoxLayout *m_buttonRow; // the audit and print boxes, then the buttons

private:
    void fillLists();
    void paymentChosen(const QString &method);
    void invoiceChosen(const QString &type);
    void settle();
    void openDesigner();

    double m_taxRate = 0.0;
    bool m_settled = false;
    bool m_showing = false;

    QLineEdit *m_zvcode;
    QLineEdit *m_partyBox;
    MoneyPanel *m_money;
    PinyinComboBox *m_fkfs;
    PinyinComboBox *m_fplx;
    QDateEdit *m_zvdate;
    PinyinComboBox *m_ywy;
    QLineEdit *m_djbz;
    PinyinComboBox *m_szzh;
    PinyinComboBox *m_fhfs;
    PinyinComboBox *m_dbfs;
    QCheckBox *m_audit;
    QCheckBox *m_print;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};
