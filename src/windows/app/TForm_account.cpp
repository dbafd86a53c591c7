/*
 * Shows the account sets in a grid and switches the working connection to the one activated. The
 * constructor only builds the grid and the shortcut; firstShow() runs the first query, and an
 * activated row goes to chooseRow(), which copies the row into an AccountSetRow and passes it to
 * the data module. On success the callback, the signal and the closing follow in that order.
 */
#include "TForm_account.h"

#include "DatabaseError.h"
#include "FooterGrid.h"
#include "Session.h"

#include <QAction>
#include <QTableView>
#include <QVBoxLayout>

TForm_account::TForm_account(Session &session, Opener opener, QWidget *openerWindow,
                             std::function<void()> switched)
    : ShopDialog(openerWindow), m_session(session), m_opener(opener),
      m_switched(std::move(switched))
{
    setObjectName(QStringLiteral("TForm_account"));
    setCaption(QStringLiteral("选择帐套"));
    auto *layout = new QVBoxLayout(this);
    m_grid = new FooterGrid(this);
    m_grid->setObjectName(QStringLiteral("GridEh_zt"));
    m_grid->setColumns({GridColumn("ztmc", "帐套名称", 20),
                        GridColumn("cjsj", "创建时间", 19).aligned(ColumnAlign::Center),
                        GridColumn("ztsm", "帐套说明", 30)});
    layout->addWidget(m_grid);
    connect(m_grid, &FooterGrid::activated, this, &TForm_account::chooseRow);

    // Ctrl+Alt+F12 lists the hidden account sets too.
    auto *all = new QAction(this);
    all->setObjectName(QStringLiteral("ShowHidden"));
    all->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F12));
    all->setShortcutContext(Qt::WindowShortcut);
    connect(all, &QAction::triggered, this, [this] { listAccountSets(true); });
    addAction(all);

    resize(560, 300);
    if (openerWindow)
        move(openerWindow->frameGeometry().topLeft());
}

void TForm_account::firstShow()
{
    listAccountSets(false);
    m_grid->view()->setFocus();
}

void TForm_account::listAccountSets(bool includingHidden)
{
    // Seven columns are read though the grid shows three: chooseRow() takes sjkmc, ztconn and
    // sjkbs from the loaded rows by name.
    QString statement =
        QStringLiteral("SELECT ztmc, cjsj, ztsm, sjkmc, ztconn, sjkbs, ztbs FROM SystemAccountSet");
    QVariantList values;
    if (!includingHidden) {
        statement += QStringLiteral(" WHERE ztbs = ?");
        values << QStringLiteral("显示");
    }
    statement += QStringLiteral(" ORDER BY id");
    database_ok(m_grid->load(m_session.data().Conn_zvzt(), statement, values));
}

void TForm_account::chooseRow(int row)
{
    // Guards against a row outside the loaded list, such as -1.
    if (row < 0 || row >= m_grid->rowCount())
        return;
    AccountSetRow chosen;
    chosen.ztmc = m_grid->value(row, QStringLiteral("ztmc")).toString();
    chosen.sjkmc = m_grid->value(row, QStringLiteral("sjkmc")).toString();
    chosen.ztconn = m_grid->value(row, QStringLiteral("ztconn")).toString();
    chosen.sjkbs = m_grid->value(row, QStringLiteral("sjkbs")).toString();
    // A set that cannot be opened leaves the chooser open for another choice.
    if (!database_ok(m_session.data().switchAccountSet(chosen, m_session.globals())))
        return;
    // The callback is optional; an empty one is skipped.
    if (m_switched)
        m_switched();
    Q_EMIT accountSetChosen();
    accept();
}
