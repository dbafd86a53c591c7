#pragma once

#include "ShopDialog.h"

#include <QHash>

class FooterGrid;
class PurchaseDocumentHost;
class QCheckBox;
class QPushButton;
class Session;

// Order-lines dialog ("订单转入"): the lines of a settled purchase order with what is left of
// each; the quantities to transfer now (本次转入) are typed into the list and kept here until
// "转入入库单" writes them in one go ("部分转入"). Read-only it only shows every line
// ("订单明细"). Closing it discards what was typed.
class TForm_jh_rkd_open_dhzr : public ShopDialog
{
    Q_OBJECT
public:
    TForm_jh_rkd_open_dhzr(Session &session, PurchaseDocumentHost &window, const QString &order,
                           bool readOnly, QWidget *parent = nullptr);

protected:
    void firstShow() override;

private:
    // Lists the order's lines (those with something left, or all), with the quantities typed.
    void listLines();
    void quantityTyped(int row, const QString &text);
    void transfer();

    Session &m_session;
    PurchaseDocumentHost &m_window;
    QString m_order;
    bool m_readOnly;
    QHash<qint64, double> m_chosen; // line id → quantity to transfer now
    FooterGrid *m_grid;
    QCheckBox *m_all;
    QPushButton *m_transfer;
};
