#pragma once

#include "CounterSearches.h"

#include <QObject>

class FooterGrid;
class PinyinComboBox;
class QLineEdit;
class QPushButton;
class QWidget;
class Session;

// The stock search of the document windows that take lines from stock (sales side, purchase
// return, stocktake): the part-name, part-code, model and barcode boxes, the search button and
// the stock grid they fill. Typing searches at once (by system parameter pjcx), the barcode box
// by barcode, a chosen model by model, the button and Ctrl+Enter by every box together. The
// window lays the controls out; the finder runs the searches and the keys of its boxes.
class StockFinder : public QObject
{
    Q_OBJECT
public:
    // Makes the controls as children of `window`; `searchCaption` is the button's ("速查").
    StockFinder(Session &session, QWidget *window, const QString &searchCaption);

    QLineEdit *nameBox() const { return m_pjmc; }
    QLineEdit *codeBox() const { return m_pjbm; }
    PinyinComboBox *modelBox() const { return m_cx; }
    QLineEdit *barcodeBox() const { return m_txm; }
    QPushButton *searchButton() const { return m_search; }
    FooterGrid *grid() const { return m_stock; }

    // At the window's first showing: the grid's layout from the file `layoutPath` under the
    // window's name, the models, and the shortage and overstock colours when they are switched on.
    void prepare(const QString &windowName, const QString &layoutPath);

    // Shows a page of rows (a page without a statement closes the list).
    void showPage(const StockPage &page);
    void typedSearch(PartSearchField field, const QString &text);
    void barcodeSearch(const QString &text);
    void modelSearch(const QString &text);
    // "速查": every box that is not blank.
    void quickSearch();
    // "刷新": the list read again, or every row when it is closed or empty.
    void refresh();
    // The rows the list shows read again (after they changed).
    void reload();
    // Empty boxes, list closed.
    void clear();

    bool hasRow() const;
    qint64 currentId() const;

Q_SIGNALS:
    // Enter in the name or code box while the list has a current row.
    void chosen();
    // Space in the grid.
    void costToggleRequested();
    // Insert (or keypad 0) in the grid.
    void advancedSearchRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Session &m_session;
    QLineEdit *m_pjmc;
    QLineEdit *m_pjbm;
    PinyinComboBox *m_cx;
    QLineEdit *m_txm;
    QPushButton *m_search;
    FooterGrid *m_stock;
};
