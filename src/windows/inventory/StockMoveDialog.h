#pragma once

#include "ShopDialog.h"
#include "StockEditing.h"
#include "StockMoves.h"

class PinyinComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class Session;
class StockEditHost;

// The damage dialog "配件报损" (TForm_kc_pjbs) and the warehouse-transfer dialog "配件调仓"
// (TForm_kc_pjtc): one stock row shown, the quantity, date, approver and reason entered, and for
// a transfer the target warehouse picked from the list. After the movement the stock editing
// window that opened it reloads its list.
class StockMoveDialog : public ShopDialog
{
    Q_OBJECT
public:
    // `host` (may be null) is the editing window to reload; `stockId` the row to move from.
    StockMoveDialog(Session &session, StockMoveKind kind, qint64 stockId, StockEditHost *host,
                    QWidget *parent = nullptr);

    // "报损(&S)" / "调仓(&S)".
    void save();

protected:
    void firstShow() override;

private:
    // Reads the row as stored and shows it; false when it is gone.
    bool loadRow();
    StockMoveInput input() const;
    void focusField(StockMoveField field);

    Session &m_session;
    StockMoveKind m_kind;
    qint64 m_stockId;
    StockEditHost *m_host;
    StockRow m_row;
    QList<std::pair<const char *, QLineEdit *>> m_shown;
    QLineEdit *m_quantity;
    QDateEdit *m_date;
    PinyinComboBox *m_target = nullptr;
    PinyinComboBox *m_approver;
    QLineEdit *m_operator;
    QPlainTextEdit *m_reasonLines = nullptr; // damage: several lines
    QLineEdit *m_reasonLine = nullptr;       // transfer: one line
};
