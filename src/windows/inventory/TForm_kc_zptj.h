#pragma once

#include "ShopDialog.h"

class PinyinComboBox;
class QLineEdit;
class Session;
class StockEditHost;

// The batch price change: sets one price of every row of the editing list's result from its
// cost price by an operator and a value.
class TForm_kc_zptj : public ShopDialog
{
    Q_OBJECT
public:
    TForm_kc_zptj(Session &session, StockEditHost &host, QWidget *parent = nullptr);

    // "调价(F1)".
    void adjust();

protected:
    void firstShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Session &m_session;
    StockEditHost &m_host;
    PinyinComboBox *m_price;
    PinyinComboBox *m_operator;
    QLineEdit *m_value;
};
