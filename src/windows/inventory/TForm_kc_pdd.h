#pragma once

#include "DocumentWindow.h"
#include "Documents.h"
#include "Stocktake.h"

#include <QSet>

class FooterGrid;
class PinyinComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class StockFinder;

// The stocktake window ("盘点单"): stock rows found above are taken as lines below, one by one or
// all rows of a search ("全盘"); the counted quantity, counted cost and remark are typed into
// the lines and kept in the window until they are written (before anything else is done with
// the lines, and when the stocktake is saved or posted); "盘点(F1)" posts the counts, with or
// without overwriting stock.
class TForm_kc_pdd : public DocumentWindow
{
    Q_OBJECT
public:
    // Reserves a number (with its placeholder header and lock) at once.
    explicit TForm_kc_pdd(Session &session, QWidget *parent = nullptr);
    ~TForm_kc_pdd() override;

    const QString &number() const { return m_document.number(); }
    // What posting writes besides the lines: number, date and people from the window.
    StocktakePosting posting() const;
    // After a posting: the lock released and a new stocktake.
    void afterPosting();
    // Opens stocktake `number` (after the open dialog's confirmation): claims its lock (a refusal
    // is shown and the window keeps its stocktake), writes what the window holds, and shows it.
    bool openDocument(const QString &number);

    FooterGrid *lines() const { return m_lines; }

protected:
    void firstShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    void settle() override;
    bool closeDocument() override;
    void newDocument() override;
    void saveDocument() override;
    void openOldDocument() override;
    void refreshDocumentLock() override;
    QString shortcutNotice() const override;

private:
    void buildControls();
    void buildMenus();
    void fillStaff();

    DocumentParty clerk() const;
    // The window's counts and removals written; false (message shown) when they could not be.
    bool writePending();
    void loadLines(qint64 selectLineId = 0, bool last = false);
    bool hasLineRow() const;
    void showReserved(const Result<DocumentModel::Reserved> &reserved);
    void resetForNewDocument();
    // A stocktake opened again: its header and lines, "取消(&O)".
    void showOpened(const QString &number);

    // A count typed into the line grid.
    void countTyped(int row, const QString &field, const QString &text);
    void nextColumn();

    void addLine();
    void addAll();
    void removeLine();
    void voidStocktake();
    void toggleCostColumn();
    void reservePart();
    void checkStock();
    void showPicture();
    void openAdvancedSearch();

    DocumentModel m_document;
    StockFinder *m_finder;
    FooterGrid *m_lines;
    QLineEdit *m_number; // zvcode
    QLineEdit *m_maker;  // zdy
    QDateEdit *m_date;   // pdrq
    PinyinComboBox *m_zg;
    PinyinComboBox *m_pdy;
    QLineEdit *m_bz;
    QLabel *m_cost;            // L_jhdj
    QPushButton *m_advanced;   // But_0
    QPushButton *m_all;        // But_qp
    QPushButton *m_old;        // But_1
    QPushButton *m_void;       // But_2
    QPushButton *m_delete;     // But_4
    QPushButton *m_post;       // But_js
    QPushButton *m_menuButton; // But_5
    QMenu *m_commands;
    QMenu *m_stockMenu;
    bool m_costVisible = false;
    QSet<qint64> m_counted;  // lines whose counts the window holds unwritten
    QList<qint64> m_removed; // lines removed in the window, not yet deleted
};
