/*
 * Shows the book and counted totals of one stocktake and posts it. The boxes are filled when the
 * dialog is first shown, from the window's posting data and a totals query. post() reads the
 * posting data again, has the user accept rows that have moved, writes the stocktake, prints it if
 * asked and then hands control back to the window, which starts a new one. A failed query, a
 * declined question or a refused posting ends post() early and leaves the dialog open.
 */
#include "TForm_kc_pdd_js.h"

#include "DatabaseError.h"
#include "Messages.h"
#include "PrintJobs.h"
#include "Session.h"
#include "TForm_kc_pdd.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Right alignment suits the four sums; the constructor sets the number and date boxes back to the
// left.
QLineEdit *readOnlyBox(const QString &name, QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setAlignment(Qt::AlignRight);
    return box;
}

// Serves quantities and amounts alike with two fixed decimals and no exponent: 3 becomes "3.00"
// and 1234.5 becomes "1234.50".
QString quantityText(double value)
{
    return QString::number(value, 'f', 2);
}

} // namespace

TForm_kc_pdd_js::TForm_kc_pdd_js(Session &session, TForm_kc_pdd &window, QWidget *parent)
    : ShopDialog(parent), m_session(session), m_window(window)
{
    setObjectName(QStringLiteral("TForm_kc_pdd_js"));
    setCaption(QStringLiteral("盘点"));
    m_number = readOnlyBox(QStringLiteral("zvcode"), this);
    m_number->setAlignment(Qt::AlignLeft);
    m_date = readOnlyBox(QStringLiteral("zvdate"), this);
    m_date->setAlignment(Qt::AlignLeft);
    m_zms = readOnlyBox(QStringLiteral("zms"), this);
    m_zmje = readOnlyBox(QStringLiteral("zmje"), this);
    m_pds = readOnlyBox(QStringLiteral("pds"), this);
    m_pdje = readOnlyBox(QStringLiteral("pdje"), this);
    m_update = new QCheckBox(QStringLiteral("更新库存"), this);
    m_update->setObjectName(QStringLiteral("gxkc"));
    m_print = new QCheckBox(QStringLiteral("打印单据"), this);
    m_print->setObjectName(QStringLiteral("dydj"));
    m_print->setChecked(true);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("业务单号:"), m_number);
    form->addRow(QStringLiteral("业务日期:"), m_date);
    form->addRow(QStringLiteral("帐面总数:"), m_zms);
    form->addRow(QStringLiteral("帐面总额:"), m_zmje);
    form->addRow(QStringLiteral("实盘总数:"), m_pds);
    form->addRow(QStringLiteral("实盘总额:"), m_pdje);
    auto *checks = new QHBoxLayout;
    checks->addWidget(m_update);
    checks->addWidget(m_print);
    checks->addStretch();

    auto *post = new QPushButton(QStringLiteral("盘点(F1)"), this);
    post->setObjectName(QStringLiteral("But_pd"));
    auto *cancel = new QPushButton(QStringLiteral("取消(Esc)"), this);
    cancel->setObjectName(QStringLiteral("But_close"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(post);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(checks);
    layout->addLayout(buttons);

    // The action belongs to the dialog itself with a window-wide shortcut, so F1 posts whichever
    // box or button has the focus, through the same slot as the button.
    auto *f1 = new QAction(this);
    f1->setObjectName(QStringLiteral("K_post"));
    f1->setShortcut(QKeySequence(Qt::Key_F1));
    f1->setShortcutContext(Qt::WindowShortcut);
    addAction(f1);
    connect(f1, &QAction::triggered, this, &TForm_kc_pdd_js::post);
    connect(post, &QPushButton::clicked, this, &TForm_kc_pdd_js::post);
    connect(cancel, &QPushButton::clicked, this, &TForm_kc_pdd_js::reject);
}

void TForm_kc_pdd_js::firstShow()
{
    const StocktakePosting p = m_window.posting();
    m_number->setText(p.number);
    m_date->setText(p.date.toString(QStringLiteral("yyyy-MM-dd")));
    // The number and date are already set at this point, so a failed query leaves the four sums
    // blank instead of showing zeros that could pass for real totals.
    auto totals = stocktake_totals(m_session.db(), m_session.globals(), p.number);
    if (!database_ok(totals))
        return;
    m_zms->setText(quantityText(totals->zms));
    m_zmje->setText(quantityText(totals->zmje));
    m_pds->setText(quantityText(totals->pds));
    m_pdje->setText(quantityText(totals->pdje));
}

void TForm_kc_pdd_js::post()
{
    // A working copy taken at the moment of posting; the dialog adds its own choices to it, and
    // the copy keeps the old number after the window has moved on.
    StocktakePosting p = m_window.posting();
    p.updateStock = m_update->isChecked();
    const QSqlDatabase db = m_session.db();
    if (p.updateStock) {
        // Counted rows that other documents moved since: overwritten only when the user says so.
        auto moved = stocktake_moved_rows(db, m_session.globals(), p.number);
        if (!database_ok(moved))
            return;
        if (!moved->isEmpty() &&
            !msg::confirm(stocktakenotice::confirmOverwrite(int(moved->size()))))
            return;
        // The list the user agreed to goes along with the posting, so stocktake_post knows which
        // moved rows were accepted. It is empty when nothing had moved.
        p.movedAccepted = *moved;
    }
    auto posted = stocktake_post(db, m_session.globals(), p);
    if (!database_ok(posted))
        return;
    // The database calls succeeded but the posting was refused; the reason comes in the result and
    // the user can try again from the open dialog.
    if (!posted->done) {
        msg::notice(posted->message);
        return;
    }
    if (m_print->isChecked()) {
        // The dialog is hidden while printing, so the print step gets the dialog's parent as its
        // own parent.
        hide();
        // A printer failure is shown; the posting stands either way.
        report::print_stocktake(m_session, p.number, parentWidget());
    }
    // This comes after printing and closes the stocktake in the window; from here on
    // m_window.number() no longer names the one just posted.
    m_window.afterPosting();
    accept();
}
