#pragma once

#include "ShopDialog.h"

class FooterGrid;
class Session;

// The edit journal of one stock row ("库存修改跟踪"): its hand edits and its deletion, newest
// first.
class TForm_kc_xggz : public ShopDialog
{
    Q_OBJECT
public:
    TForm_kc_xggz(Session &session, int stockId, QWidget *parent = nullptr);

    FooterGrid *grid() const { return m_grid; }

protected:
    void firstShow() override;

private:
    Session &m_session;
    int m_stockId;
    FooterGrid *m_grid;
};
