#pragma once

#include "DocumentOpen.h"
#include "ShopDialog.h"

#include <QList>
#include <QStringList>

class DateRange;
class FooterGrid;
class PurchaseDocumentHost;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class ReservationIntakePage;
class Session;

// Open dialog of the purchase windows ("打开"), opened by "旧单(&O)" (F8), with three pages:
// "修改旧单" loads a saved document back into the window, "订单转入" copies the lines of a
// settled purchase order into the window's document (whole, or chosen quantities through the
// order-lines dialog), and "EXCEL导入" reads lines from a spreadsheet file with a row that maps
// its columns to the line's fields. The purchase order window has "预订配件转入" (parts
// reserved at the sales counter) in place of "订单转入".
class TForm_jh_rkd_open : public ShopDialog
{
    Q_OBJECT
public:
    TForm_jh_rkd_open(Session &session, PurchaseDocumentHost &window, QWidget *parent = nullptr);

    // The spreadsheet as read (headings first) and the mapping row as it stands.
    const QList<QStringList> &sheet() const { return m_sheet; }
    QStringList mapping() const;

protected:
    void firstShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The order-lines dialog of the window's kind (the receipt's by default).
    virtual QDialog *makeOrderLinesDialog(const QString &order, bool readOnly);
    Session &session() const { return m_session; }
    PurchaseDocumentHost &host() const { return m_window; }

private:
    QWidget *buildOldPage();
    QWidget *buildOrdersPage();
    QWidget *buildSheetPage();
    void pageChanged(int page);
    // "查询(F1)" of the page showing.
    void search();

    void searchOld();
    void chooseOld();

    void searchOrders();
    QString chosenOrder() const;
    void importWhole();
    // "部分转入" (editable) and "订单明细" (read-only).
    void showOrderLines(bool readOnly);

    void browse();
    void readSheet();
    void importSheet();
    // The mapping row's choice list over a cell, and back.
    void mappingCellChosen(int row, int column);
    void mappingChosen();

    Session &m_session;
    PurchaseDocumentHost &m_window;
    QTabWidget *m_pages;

    // "修改旧单"
    QLineEdit *m_oldSupplier;
    QLineEdit *m_oldNumber;
    DateRange *m_oldDates;
    QRadioButton *m_saved;    // 未结算
    QRadioButton *m_awaiting; // 未审核
    FooterGrid *m_old;

    // "订单转入"
    QLineEdit *m_orderSupplier = nullptr;
    QLineEdit *m_orderNumber = nullptr;
    DateRange *m_orderDates = nullptr;
    FooterGrid *m_orders = nullptr;

    // "预订配件转入"
    ReservationIntakePage *m_reservations = nullptr;

    // "EXCEL导入"
    QLineEdit *m_path;
    QTableWidget *m_sheetGrid;
    QComboBox *m_fieldList;
    QCheckBox *m_wubi;
    QList<QStringList> m_sheet;
    int m_mappingColumn = -1;
};
