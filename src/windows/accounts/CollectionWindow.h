#pragma once

#include "Collections.h"
#include "DocumentListWindow.h"
#include "ShopDialog.h"

class MoneyEdit;
class PinyinComboBox;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;

// The words, names and templates that tell the receivables window from the payables window.
struct CollectionWindowKind
{
    const MoneySide *side = nullptr;
    QString className, caption;            // "TForm_zw_yszk_sk" "应收帐款(收款)"
    QString partyLabel, partyTable;        // "客户名称:" "Customer"
    QString gridName;                      // "DBGrid_sk"
    QString dueTitle, paidTitle;           // "结算金额" "己收金额"
    QString totalLabel;                    // "收款总额："
    QString automaticButton, manualButton; // "自动收款" "手工收款"
    QString automaticDialog, manualDialog; // "TForm_zw_yszk_sk_zdsk" ...
    QString verb;                          // "收款" / "付款": the dialogs' words
    QString listTemplate, listTitle;       // "xsqd_qk" "应收款(欠款)清单"
    bool financePrint = true;              // "打印财务单"
    bool deposits = true;                  // the manual dialog's deposit
};

const CollectionWindowKind &receivables_window();
const CollectionWindowKind &payables_window();

// The receivables ("应收帐款(收款)") and payables ("应付帐款(付款)") windows: every settled
// document that still owes money, a selection of them (ticked by click or Space, in the order
// chosen), and the automatic and manual collection dialogs.
class CollectionWindow : public DocumentListWindow
{
    Q_OBJECT
public:
    CollectionWindow(Session &session, const CollectionWindowKind &kind, QWidget *parent = nullptr);

    const CollectionWindowKind &kind() const { return m_kind; }
    // The selected rows in the order they were chosen.
    const QList<int> &selection() const { return m_selection; }
    void toggleRow(int row);
    void selectAll(bool all);
    // What the dialogs are handed: ids, numbers and parties of the selection, its total.
    CollectionInput selectionInput() const;
    // After a collection: the selection cleared and the list read again.
    void collected();

    void collectAutomatically();
    void collectManually();
    void printList() override;

protected:
    std::optional<ListQuery> buildQuery() override;
    void firstShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showFigures();
    void openDetail();
    void printDocument(bool finance);

    const CollectionWindowKind &m_kind;
    DropDownSearch *m_party;
    QList<int> m_selection;
    QLabel *m_count;
    QLabel *m_sum;
    QCheckBox *m_all;
    bool m_unfiltered = true; // the first search lists everything
};

// The automatic and manual dialogs share their payment fields.
class CollectionDialog : public ShopDialog
{
    Q_OBJECT
public:
    CollectionDialog(Session &session, CollectionWindow &window, bool manual,
                     QWidget *parent = nullptr);

protected:
    void firstShow() override;

private:
    void methodChosen(const QString &method);
    void rateChanged();
    void discountChanged();
    void depositToggled(bool used);
    void collect();
    bool collectManually(CollectionInput base);

    Session &m_session;
    CollectionWindow &m_window;
    bool m_manual;
    CollectionInput m_input;
    double m_deposit = 0.0;
    MoneyEdit *m_total;
    MoneyEdit *m_rate = nullptr;
    MoneyEdit *m_discount = nullptr;
    MoneyEdit *m_due = nullptr;
    MoneyEdit *m_paid = nullptr;
    QCheckBox *m_useDeposit = nullptr;
    PinyinComboBox *m_account;
    PinyinComboBox *m_method;
    QDateEdit *m_date;
    PinyinComboBox *m_receiver;
    QLineEdit *m_remark;
};

// The debt lists: "欠款清单(应收款)" of the documents customers still owe, and
// "付款清单(应付款)" of what the shop still owes its suppliers, by the kinds ticked.
class DebtListWindow : public DocumentListWindow
{
    Q_OBJECT
public:
    DebtListWindow(Session &session, const MoneySide &side, QWidget *parent = nullptr);

    void printList() override;

protected:
    std::optional<ListQuery> buildQuery() override;

private:
    void openDetail();

    const MoneySide &m_side;
    DropDownSearch *m_party;
};
