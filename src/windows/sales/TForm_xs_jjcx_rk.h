#pragma once

#include "ShopDialog.h"

#include <functional>

class PinyinComboBox;
class Session;

// Urgent stock-in dialog ("急件入库"): puts the surplus of one urgent part into a warehouse.
class TForm_xs_jjcx_rk : public ShopDialog
{
    Q_OBJECT
public:
    // `id`: the urgent row; `refresh` re-reads the urgent list afterwards.
    TForm_xs_jjcx_rk(Session &session, qint64 id, std::function<void()> refresh,
                     QWidget *parent = nullptr);

    qint64 urgentId() const { return m_id; }

    void But_rkClick(); // "入库(&S)"

protected:
    void firstShow() override;

private:
    Session &m_session;
    qint64 m_id;
    std::function<void()> m_refresh;
    PinyinComboBox *m_ck;
};
