#pragma once

#include "Collections.h"
#include "DocumentListWindow.h"

#include <QHash>

class QCheckBox;
class QLabel;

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

// "单据明细" / "销售明细" / "进货明细" of a list of documents: the sales or purchase history of
// its current document, searched at once over all dates.
void open_document_history(ListWindow &list, const MoneySide &side);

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
    // The selected documents' ids in the order they were chosen; sorting the list keeps them.
    const QList<qint64> &selection() const { return m_selection; }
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

    // A selected document, read when it was selected.
    struct Picked
    {
        qint64 id = 0;
        QString number, party;
        qint64 owedCents = 0;
    };
    Picked picked(const QVariantList &values) const;
    QStringList pickedFields() const;

    const CollectionWindowKind &m_kind;
    DropDownSearch *m_party;
    QList<qint64> m_selection;
    QHash<qint64, Picked> m_picked; // by id
    QLabel *m_count;
    QLabel *m_sum;
    QCheckBox *m_all;
    bool m_unfiltered = true; // the first search lists everything
};
