/*
 * Runs the dialog that writes off damaged stock or moves stock to another warehouse, with the kind
 * fixed at construction. On first showing it loads the stock row and fills the pick lists; if the
 * row cannot be loaded, the dialog closes again. Saving collects the input, checks it against the
 * loaded row, asks for confirmation and then performs the movement, which may still refuse. A
 * refusal reloads the row and keeps the dialog open, while success reloads the host's list and
 * closes it. m_row carries the last loaded state between these steps.
 */
#include "StockMoveDialog.h"

#include "DatabaseError.h"
#include "Globals.h"
#include "Messages.h"
#include "PinyinComboBox.h"
#include "Session.h"
#include "StockEditHost.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// What differs between the two dialogs.
struct MoveDialogKind
{
    // Used as the dialog's object name.
    const char *className;
    const char *caption;
    const char *quantityField; // objectName of the quantity box: the record's column
    const char *quantityLabel;
    const char *dateField;
    const char *dateLabel;
    const char *reasonLabel;
    const char *saveCaption;
};

const MoveDialogKind &dialogKind(StockMoveKind kind)
{
    // The values are matched to the fields by position, so a new field in the struct needs a value
    // at the same place in both tables.
    static const MoveDialogKind damage{"TForm_kc_pjbs", "配件报损",  "bssl",      "报损数量:",
                                       "bsrq",          "报损日期:", "报损原因:", "报损(&S)"};
    static const MoveDialogKind transfer{"TForm_kc_pjtc", "配件调仓",  "trsl",      "调入数量:",
                                         "tcrq",          "调仓日期:", "调仓原因:", "调仓(&S)"};
    return kind == StockMoveKind::Damage ? damage : transfer;
}

} // namespace

StockMoveDialog::StockMoveDialog(Session &session, StockMoveKind kind, qint64 stockId,
                                 StockEditHost *host, QWidget *parent)
    : ShopDialog(parent), m_session(session), m_kind(kind), m_stockId(stockId), m_host(host)
{
    const MoveDialogKind &k = dialogKind(kind);
    setObjectName(QLatin1String(k.className));
    setCaption(QString::fromUtf8(k.caption));

    auto *form = new QFormLayout;
    // Every field listed here needs its own branch in loadRow(), otherwise its box stays blank.
    const QList<std::pair<const char *, const char *>> shown = {
        {"pjbm", "配件编码:"}, {"pjmc", "配件名称:"}, {"cx", "车型:"},   {"cd", "产地:"},
        {"ck", "仓库:"},       {"jhdj", "进货单价:"}, {"pjgg", "规格:"}, {"sl", "库存数量:"}};
    for (const auto &[field, label] : shown) {
        auto *box = new QLineEdit;
        box->setObjectName(QLatin1String(field));
        box->setReadOnly(true);
        // Click focus keeps the read-only boxes out of the Tab order, yet their text can still be
        // selected and copied.
        box->setFocusPolicy(Qt::ClickFocus);
        form->addRow(QString::fromUtf8(label), box);
        // Keeping the bare pointer is fine although the list is local, because the field names are
        // string literals and live for the whole program.
        m_shown.append({field, box});
    }

    m_quantity = new QLineEdit;
    m_quantity->setObjectName(QLatin1String(k.quantityField));
    m_quantity->setAlignment(Qt::AlignRight);
    form->addRow(QString::fromUtf8(k.quantityLabel), m_quantity);
    m_date = new QDateEdit;
    m_date->setObjectName(QLatin1String(k.dateField));
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setCalendarPopup(true);
    m_date->setDate(session.globals().today());
    form->addRow(QString::fromUtf8(k.dateLabel), m_date);
    // For a damage m_target stays null, so every later use has to test it first.
    if (kind == StockMoveKind::Transfer) {
        // Picked from the list only: never blank once chosen, never the row's own warehouse.
        m_target = new PinyinComboBox;
        m_target->setObjectName(QStringLiteral("trck"));
        m_target->setPickOnly(true);
        form->addRow(QStringLiteral("调入仓库:"), m_target);
    }
    m_approver = new PinyinComboBox;
    m_approver->setObjectName(QStringLiteral("pzr"));
    form->addRow(QStringLiteral("批准人:"), m_approver);
    m_operator = new QLineEdit(session.globals().CurrentUserName);
    m_operator->setObjectName(QStringLiteral("czy"));
    m_operator->setReadOnly(true);
    m_operator->setFocusPolicy(Qt::ClickFocus);
    form->addRow(QStringLiteral("操作员:"), m_operator);
    // Just one of the two reason boxes is created and the other pointer stays null; input() relies
    // on this to choose its source. Both share the object name bz.
    if (kind == StockMoveKind::Damage) {
        m_reasonLines = new QPlainTextEdit;
        m_reasonLines->setObjectName(QStringLiteral("bz"));
        m_reasonLines->setTabChangesFocus(true);
        m_reasonLines->setFixedHeight(60);
        form->addRow(QString::fromUtf8(k.reasonLabel), m_reasonLines);
    } else {
        m_reasonLine = new QLineEdit;
        m_reasonLine->setObjectName(QStringLiteral("bz"));
        form->addRow(QString::fromUtf8(k.reasonLabel), m_reasonLine);
    }

    auto *saveButton = new QPushButton(QString::fromUtf8(k.saveCaption));
    saveButton->setObjectName(QStringLiteral("saveButton"));
    connect(saveButton, &QPushButton::clicked, this, &StockMoveDialog::save);
    auto *closeButton = new QPushButton(QStringLiteral("关闭(Esc)"));
    closeButton->setObjectName(QStringLiteral("closeButton"));
    connect(closeButton, &QPushButton::clicked, this, &StockMoveDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(closeButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    enableFocusChain();
}

void StockMoveDialog::firstShow()
{
    // Must come first: the transfer targets below are looked up from the warehouse in m_row.
    if (!loadRow()) {
        // The row went while the list still showed it: nothing to move.
        QTimer::singleShot(0, this, &StockMoveDialog::reject);
        return;
    }
    auto approvers = stock_move_approvers(m_session.db(), m_session.globals());
    // A failed lookup leaves the list unfilled but does not close the dialog.
    if (database_ok(approvers)) {
        m_approver->setMatchItems(*approvers);
        combobox_reset(m_approver);
    }
    if (m_target) {
        auto targets = stock_transfer_targets(m_session.db(), m_session.globals(), m_row.ck);
        if (database_ok(targets)) {
            m_target->setMatchItems(*targets);
            combobox_reset(m_target);
        }
    }
    m_quantity->setFocus();
}

// Shows the reason in a notice when loading fails, and then leaves m_row and the boxes as they
// were. Called on first showing and again after a refused movement.
bool StockMoveDialog::loadRow()
{
    auto row = stock_row_load(m_session.db(), m_session.globals(), static_cast<int>(m_stockId));
    if (!row) {
        msg::notice(row.error());
        return false;
    }
    m_row = *row;
    const QLocale c = QLocale::c();
    for (const auto &[field, box] : std::as_const(m_shown)) {
        const QString name = QLatin1String(field);
        QString text;
        if (name == u"sl")
            text = c.toString(m_row.sl, 'f', 2); // ",0.00"
        else if (name == u"jhdj")
            text = QString::number(m_row.jhdj, 'f', 2);
        else if (name == u"pjbm")
            text = m_row.pjbm;
        else if (name == u"pjmc")
            text = m_row.pjmc;
        else if (name == u"cx")
            text = m_row.cx;
        else if (name == u"cd")
            text = m_row.cd;
        else if (name == u"ck")
            text = m_row.ck;
        else if (name == u"pjgg")
            text = m_row.pjgg;
        box->setText(text);
    }
    return true;
}

// Gathers the entries without judging them; the quantity is passed on as raw text for
// stock_move_check.
StockMoveInput StockMoveDialog::input() const
{
    StockMoveInput in;
    in.stockId = m_stockId;
    in.quantity = m_quantity->text();
    in.date = m_date->date();
    in.approver = m_approver->text();
    in.reason = m_reasonLines ? m_reasonLines->toPlainText() : m_reasonLine->text();
    // Text that does not belong to a picked entry counts as no target and is sent as an empty
    // string. The approver, by contrast, is taken as typed.
    if (m_target)
        in.target = m_target->currentIndex() >= 0 ? m_target->text() : QString();
    return in;
}

// Puts the cursor where a refused entry has to be corrected; None leaves the focus where it is.
void StockMoveDialog::focusField(StockMoveField field)
{
    switch (field) {
    case StockMoveField::Quantity:
        m_quantity->setFocus();
        m_quantity->selectAll();
        break;
    case StockMoveField::Approver:
        m_approver->setFocus();
        break;
    case StockMoveField::Target:
        if (m_target)
            m_target->setFocus();
        break;
    case StockMoveField::None:
        break;
    }
}

void StockMoveDialog::save()
{
    const StockMoveInput in = input();
    // Checked first against the quantity shown, then again by the movement against the row as
    // it is when the change is made.
    const StockMoveReply checked = stock_move_check(m_kind, in, m_row.sl, m_row.ck);
    if (!checked.done) {
        msg::notice(checked.message);
        focusField(checked.field);
        return;
    }
    if (!msg::confirm(stock_move_question(m_kind, in)))
        return;
    auto reply = m_kind == StockMoveKind::Damage
                     ? stock_damage(m_session.db(), m_session.globals(), in)
                     : stock_transfer(m_session.db(), m_session.globals(), in);
    // After a database error the dialog stays open with the entries untouched.
    if (!database_ok(reply))
        return;
    msg::notice(reply->message);
    // Here the statement ran but the movement was refused. Reloading also refreshes m_row, so the
    // next attempt is checked against the new quantity: if 5 were shown and 2 remain, an entry of
    // 3 now meets a stock of 2.
    if (!reply->done) {
        // The row changed meanwhile: show it as it is now.
        if (!loadRow()) {
            // Without the row there is nothing left to correct, so the dialog closes as cancelled
            // and the host is not reloaded.
            reject();
            return;
        }
        focusField(reply->field);
        return;
    }
    // The host is optional. It is told the stock id before the dialog closes.
    if (m_host)
        m_host->reloadAll(static_cast<int>(m_stockId));
    accept();
}
