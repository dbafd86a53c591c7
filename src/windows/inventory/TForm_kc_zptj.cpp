/*
 * Changes one price of all stock rows in the host's current search result by a formula on the
 * purchase price. The user picks the target price, an operator and a value; adjust() validates
 * them, checks the resulting prices, asks for confirmation, runs the batch and has the host reload
 * its list. The value box is filtered key by key, but the full check of its text happens in
 * adjust().
 */
#include "TForm_kc_zptj.h"

#include "BusyCursor.h"
#include "DatabaseError.h"
#include "Dialect.h"
#include "Messages.h"
#include "PinyinComboBox.h"
#include "Session.h"
#include "StockEditHost.h"
#include "StockEditing.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

TForm_kc_zptj::TForm_kc_zptj(Session &session, StockEditHost &host, QWidget *parent)
    : ShopDialog(parent), m_session(session), m_host(host)
{
    setObjectName(QStringLiteral("TForm_kc_zptj"));
    setCaption(QStringLiteral("整批调价"));

    m_price = new PinyinComboBox;
    m_price->setObjectName(QStringLiteral("priceList"));
    m_price->setPickOnly(true);
    m_operator = new PinyinComboBox;
    m_operator->setObjectName(QStringLiteral("operatorList"));
    m_operator->setPickOnly(true);
    m_operator->setMatchItems(
        {QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("*"), QStringLiteral("/")});
    combobox_reset(m_operator);
    m_value = new QLineEdit;
    m_value->setObjectName(QStringLiteral("valueBox"));
    m_value->setAlignment(Qt::AlignRight);
    // Lets this dialog's eventFilter see the key presses before the box does.
    m_value->installEventFilter(this);

    // The row reads as a formula: the chosen price = purchase price, operator, value. With "*" and
    // 1.2, a purchase price of 100 gives 120.
    auto *formula = new QHBoxLayout;
    formula->addWidget(m_price, 1);
    formula->addWidget(new QLabel(QStringLiteral("＝ 进货单价 ")));
    formula->addWidget(m_operator);
    formula->addWidget(m_value, 1);

    auto *warning =
        new QLabel(QStringLiteral("整批调价将对所查询出的所有配件进行调价,操作时请慎重！"));
    warning->setObjectName(QStringLiteral("warningLabel"));
    warning->setStyleSheet(QStringLiteral("color: red;"));

    auto *adjustButton = new QPushButton(QStringLiteral("调价(F1)"));
    adjustButton->setObjectName(QStringLiteral("adjustButton"));
    connect(adjustButton, &QPushButton::clicked, this, &TForm_kc_zptj::adjust);
    auto *closeButton = new QPushButton(QStringLiteral("关闭(Esc)"));
    closeButton->setObjectName(QStringLiteral("closeButton"));
    connect(closeButton, &QPushButton::clicked, this, &TForm_kc_zptj::reject);
    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, &TForm_kc_zptj::adjust);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(adjustButton);
    buttons->addWidget(closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(formula);
    layout->addWidget(warning);
    layout->addLayout(buttons);
    enableFocusChain();
}

void TForm_kc_zptj::firstShow()
{
    // The captions of the prices; each item carries the column it sets.
    if (database_ok(combobox_fill(m_session.db(), m_session.globals(), QStringLiteral("PriceName"),
                                  QStringLiteral("mc_ch"), m_price, {}, {},
                                  QStringLiteral("mc_en"))))
        combobox_reset(m_price);
    // The focus is set even when the list could not be filled; adjust() then stops at its first
    // check because no price is selected.
    m_price->setFocus();
}

bool TForm_kc_zptj::eventFilter(QObject *watched, QEvent *event)
{
    // For keys in the value box, returning false passes the key on to the box and returning true
    // swallows it.
    if (watched != m_value || event->type() != QEvent::KeyPress)
        return ShopDialog::eventFilter(watched, event);
    // The value takes digits and Backspace; "." and "-" only while it holds no ".". Keys that
    // type nothing (moves, Delete, Enter, Esc, Tab) keep their meaning.
    const auto *key = static_cast<QKeyEvent *>(event);
    const QString text = key->text();
    switch (key->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return false;
    default:
        break;
    }
    if (text.isEmpty())
        return false;
    const QChar c = text.at(0);
    // The comparison admits the ASCII digits alone, so full-width digits from an input method are
    // not taken as key presses.
    if (text.size() == 1 && c >= u'0' && c <= u'9')
        return false;
    // Once the box holds "1.5", both a further "." and a "-" are dropped. The position of the "-"
    // is not checked here, which is why adjust() still has to parse the whole text.
    if (text.size() == 1 && (c == u'.' || c == u'-') && !m_value->text().contains(u'.'))
        return false;
    return true;
}

// The checks run from cheap to costly: selections, number, then the database check of the new
// prices. A refusal puts the focus on the control to correct, and nothing is written before the
// user confirms.
void TForm_kc_zptj::adjust()
{
    if (m_price->currentIndex() < 0 || m_price->text().isEmpty()) {
        msg::notice(QStringLiteral("无效的价格,请重新选择！"));
        m_price->setFocus();
        return;
    }
    if (m_operator->currentIndex() < 0 || m_operator->text().isEmpty()) {
        msg::notice(QStringLiteral("无效的运算符,请重新选择！"));
        m_operator->setFocus();
        return;
    }
    // A value the box lets through but that is no number ("-", "1-2") is refused the same way;
    // one beyond the bounds of every number says so.
    const auto value = dialect::parseNumber(m_value->text());
    if (!value) {
        // Parsing yields just a missing value, so the reason is asked for separately; the
        // out-of-bounds reason is added to the message, and other reasons get the general request
        // to type the value again.
        const QString why = dialect::numberRefusal(m_value->text());
        msg::notice(why == dialect::outOfBoundsMessage()
                        ? QStringLiteral("无效的运算值：") + why
                        : QStringLiteral("无效的运算值,请重新输入！"));
        m_value->setFocus();
        return;
    }
    // Refused before the question when a listed row's new price would not fit.
    if (Status ok = stock_batch_price_check(m_session.db(), m_session.globals(), m_operator->text(),
                                            *value, m_host.resultSelection());
        !ok) {
        msg::notice(ok.error());
        m_value->setFocus();
        return;
    }
    const QString caption = m_price->text();
    if (!msg::confirm(QStringLiteral("您确认要整批调整库存中的 ") + caption +
                      QStringLiteral(" 吗？")))
        return;
    // The caption is translated into the column name that firstShow() loaded with it from mc_en;
    // the batch works with that column, not with the displayed text.
    const QString column = m_price->matchData(caption).toString();
    // Created after the question, so the busy cursor does not cover the confirmation box; it lasts
    // until the function returns and so spans the batch and the reload.
    BusyCursor busy;
    auto changed = stock_batch_price(m_session.db(), m_session.globals(), column,
                                     m_operator->text(), *value, m_host.resultSelection());
    if (!database_ok(changed))
        return;
    const std::optional<StockRow> current = m_host.currentRow();
    // The current row's id is read before the reload and passed along so the host can return to
    // that row; 0 stands for no current row.
    m_host.reloadAll(current ? current->id : 0);
    accept();
}
