/*
 * Searches reservations, keeps the ticked ones as a set of ids and hands them to
 * reservation_transfer with the order's number and party name. Each search empties the set, so
 * ticks last only until the next one. When a transfer took something, the order window shows the
 * lines and taken() is emitted; when it took nothing, the list is loaded again and the page stays.
 */
#include "ReservationIntakePage.h"

#include "DatabaseError.h"
#include "DateRange.h"
#include "DropDownSearch.h"
#include "FooterGrid.h"
#include "Messages.h"
#include "PurchaseDocumentHost.h"
#include "ReservationTransfer.h"
#include "Session.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

ReservationIntakePage::ReservationIntakePage(Session &session, PurchaseDocumentHost &window,
                                             QWidget *parent)
    : QWidget(parent), m_session(session), m_window(window)
{
    setObjectName(QStringLiteral("page_ydzr"));
    m_pjmc = new DropDownSearch(this);
    m_pjmc->setObjectName(QStringLiteral("pjmc_yd"));
    m_pjbm = new QLineEdit(this);
    m_pjbm->setObjectName(QStringLiteral("pjbm_yd"));
    m_dates = new DateRange(QStringLiteral("预定日期:"), QStringLiteral("日 期 至:"), this);
    m_dates->setObjectName(QStringLiteral("dates_yd"));
    auto *searchButton = new QPushButton(QStringLiteral("查询(F1)"), this);
    searchButton->setObjectName(QStringLiteral("But_cx_yd"));
    auto *transferButton = new QPushButton(QStringLiteral("转入(&R)"), this);
    transferButton->setObjectName(QStringLiteral("But_zr"));

    m_list = new FooterGrid(this);
    m_list->setObjectName(QStringLiteral("GridEh_yd"));
    // The id is no column here, yet ticks are kept and looked up by it, so the query has to
    // deliver it with each row.
    m_list->setColumns(
        {GridColumn("selected", "选择", 4).aligned(ColumnAlign::Center),
         GridColumn("pjbm", "配件编码", 14), GridColumn("pjmc", "配件名称", 16),
         GridColumn("cx", "车型"), GridColumn("sl", "预订数量", 7).sum(),
         GridColumn("jhdj", "预订单价").money(), GridColumn("jhje", "预订金额").money().sum(),
         GridColumn("cd", "产地", 8), GridColumn("dw", "单位", 5), GridColumn("pjfl", "配件分类"),
         GridColumn("cxpp", "车型品牌"), GridColumn("pjgg", "配件规格"),
         GridColumn("xsdj", "销售单价").money(), GridColumn("pfdj", "批发单价").money(),
         GridColumn("pjbz", "预订备注", 20), GridColumn("yd_rq", "预定日期", 11).count()});
    // The tick of a row: the only column the user changes, kept here.
    m_list->setComputedColumn(QStringLiteral("selected"), [this](int row) {
        return QVariant(m_ticked.contains(m_list->value(row, QStringLiteral("id")).toLongLong())
                            ? QStringLiteral("√")
                            : QString());
    });
    // Key presses go to the view itself and not to its viewport, so the filter sits on the view.
    m_list->view()->installEventFilter(this);

    auto *boxes = new QGridLayout;
    boxes->addWidget(new QLabel(QStringLiteral("配件名称:"), this), 0, 0);
    boxes->addWidget(m_pjmc, 0, 1);
    boxes->addWidget(new QLabel(QStringLiteral("配件编码:"), this), 0, 2);
    boxes->addWidget(m_pjbm, 0, 3);
    boxes->addWidget(m_dates, 1, 0, 1, 4);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(searchButton);
    buttons->addWidget(transferButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addLayout(buttons);
    layout->addWidget(m_list);

    connect(m_pjmc, &DropDownSearch::searchRequested, this, [this] {
        database_ok(dropdown_search(m_session.db(), m_session.globals(), QStringLiteral("Stock"),
                                    QStringLiteral("pjmc"), m_pjmc,
                                    SqlOrder::asc(QStringLiteral("pjmc"))));
    });
    connect(searchButton, &QPushButton::clicked, this, &ReservationIntakePage::search);
    connect(transferButton, &QPushButton::clicked, this, &ReservationIntakePage::transfer);
    // Only a click in the tick column toggles. The column is found by name, so a change in the
    // column order above needs no change here.
    connect(m_list->view(), &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid() && column_index(*m_list, QStringLiteral("selected")) == index.column())
            toggle(index.row());
    });
}

void ReservationIntakePage::resetDates()
{
    // With 1 March 2024 as today the range runs from 29 February to 1 March, as addDays crosses
    // month ends.
    const QDate today = m_session.globals().today();
    m_dates->setDefaults(today.addDays(-1), true, today, true);
    m_dates->reset();
}

void ReservationIntakePage::search()
{
    const QSqlDatabase db = m_session.db();
    const SqlStatement list = reservations_to_order(
        engineOf(db), m_session.globals(),
        ReservationSearch{m_pjmc->text(), m_pjbm->text(), m_dates->from(), m_dates->to()});
    // Ticks are dropped before loading, even if the load then fails. A kept id that is absent from
    // the new list would show up ticked again in a later search.
    m_ticked.clear();
    database_ok(m_list->load(db, list.statement, list.values));
}

void ReservationIntakePage::toggle(int row)
{
    // The key handler passes the current row unchecked, so a row outside the list has to stop here
    // before its id is read.
    if (row < 0 || row >= m_list->rowCount())
        return;
    const qint64 id = m_list->value(row, QStringLiteral("id")).toLongLong();
    // remove tells whether the id was in the set: with 7 and 9 ticked, toggling 7 leaves 9, and
    // toggling it again inserts 7.
    if (!m_ticked.remove(id))
        m_ticked.insert(id);
    // The tick is computed from the set and changing the set notifies no model, so the repaint is
    // asked for here.
    m_list->view()->viewport()->update();
}

void ReservationIntakePage::transfer()
{
    if (!m_list->hasRows())
        return;
    // The question comes before the ticks are counted, so confirming with nothing ticked ends in
    // the notice below.
    if (!msg::confirm(reservationnotice::confirm()))
        return;
    QList<qint64> ids;
    // Walking the rows gives the ids in list order, which a QSet doesn't keep: rows 5, 3, 8 with 8
    // and 5 ticked give 5, 8.
    for (int r = 0; r < m_list->rowCount(); ++r) {
        const qint64 id = m_list->value(r, QStringLiteral("id")).toLongLong();
        if (m_ticked.contains(id))
            ids << id;
    }
    if (ids.isEmpty()) {
        msg::notice(reservationnotice::noneChosen());
        return;
    }
    auto count =
        reservation_transfer(m_session.db(), m_session.globals(), m_window.documentNumber(),
                             m_window.documentParty().name, ids);
    // The count may be read only after this check. On a failure the list and its ticks stay as
    // they were.
    if (!database_ok(count))
        return;
    if (*count == 0) {
        // Another computer ordered them first: the list shows what is left.
        msg::notice(reservationnotice::noneChosen());
        search();
        return;
    }
    // The window is updated before the signal, because the dialog closes on taken().
    m_window.showLinesTaken();
    Q_EMIT taken();
}

bool ReservationIntakePage::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true keeps a key from the table. Shift+Space still reaches it, while Delete is
    // held back with Ctrl even if Shift is down too.
    if (watched == m_list->view() && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Space ticks the current row; Ctrl+Delete deletes nothing here.
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
            toggle(m_list->currentRow());
            return true;
        }
        if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}
