/*
 * Asks for a warehouse and books the surplus of one urgent row into it. The choices are loaded
 * when the dialog is first shown; the stock-in button then checks the choice, asks for
 * confirmation and passes the row id and warehouse to urgent_stock_in. A declined confirmation or
 * a failed database call leaves the dialog open with the choice kept. After any completed call the
 * stored callback lets the opener re-read its list, and the dialog closes.
 */
#include "TForm_xs_jjcx_rk.h"

#include "DatabaseError.h"
#include "Messages.h"
#include "PinyinComboBox.h"
#include "Session.h"
#include "UrgentStockIn.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TForm_xs_jjcx_rk::TForm_xs_jjcx_rk(Session &session, qint64 id, std::function<void()> refresh,
                                   QWidget *parent)
    : ShopDialog(parent), m_session(session), m_id(id), m_refresh(std::move(refresh))
{
    setObjectName(QStringLiteral("TForm_xs_jjcx_rk"));
    setCaption(QStringLiteral("急件入库"));

    m_ck = new PinyinComboBox(this);
    m_ck->setObjectName(QStringLiteral("ck"));
    m_ck->setPickOnly(true);
    auto *label = new QLabel(QStringLiteral("选择仓库:"), this);
    label->setBuddy(m_ck);
    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_ck, 1);

    auto *stockIn = new QPushButton(QStringLiteral("入库(&S)"), this);
    stockIn->setObjectName(QStringLiteral("But_rk"));
    auto *close = new QPushButton(QStringLiteral("关闭(&Esc)"), this);
    close->setObjectName(QStringLiteral("But_gb"));
    connect(stockIn, &QPushButton::clicked, this, &TForm_xs_jjcx_rk::But_rkClick);
    connect(close, &QPushButton::clicked, this, &TForm_xs_jjcx_rk::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(stockIn);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
}

void TForm_xs_jjcx_rk::firstShow()
{
    database_ok(combobox_fill(m_session.db(), m_session.globals(), QStringLiteral("DataDictionary"),
                              QStringLiteral("mc"), m_ck, QStringLiteral("lb = ?"),
                              {QStringLiteral("仓库")}));
    combobox_reset(m_ck);
    m_ck->setFocus();
}

void TForm_xs_jjcx_rk::But_rkClick()
{
    const QString warehouse = m_ck->text().trimmed();
    if (warehouse.isEmpty()) {
        msg::notice(urgentnotice::noWarehouse());
        m_ck->setFocus();
        return;
    }
    if (!msg::confirm(urgentnotice::confirm(warehouse)))
        return;
    auto done = urgent_stock_in(m_session.db(), m_session.globals(), m_id, warehouse);
    // AlreadyIn is a normal outcome, not a database error, so it passes this test. It still runs
    // the refresh and closes the dialog, because the opener's list is out of date in that case
    // too.
    if (!database_ok(done))
        return;
    // Another computer stocked it in first: nothing was changed here.
    msg::notice(done->outcome == UrgentStockInOutcome::AlreadyIn ? urgentnotice::alreadyIn()
                                                                 : urgentnotice::done());
    // Calling an empty std::function throws std::bad_function_call, so a dialog built without a
    // callback must skip it.
    if (m_refresh)
        m_refresh();
    accept();
}
