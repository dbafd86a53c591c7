/*
 * Collects the payment details of one document and hands them to post(). The constructor lays out
 * the boxes from the setup, and firstShow() then fills the lists and puts the start values over
 * them. While the dialog is open, choosing a payment method also sets the account and the money
 * panel's flag, and choosing an invoice type sets the tax rate. settle() checks the input, posts
 * it and closes only on success; the designer shortcut previews the same values without posting
 * them.
 */
#include "SettlementDialog.h"

#include "DatabaseError.h"
#include "Designer.h"
#include "Dialect.h"
#include "Dictionary.h"
#include "FocusChain.h"
#include "Messages.h"
#include "MoneyEdit.h"
#include "PinyinComboBox.h"
#include "Printing.h"
#include "Session.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

namespace {

// The object name is set here because the boxes are otherwise built alike. With `pickOnly` false,
// as for the clerk, transport and packing boxes, that restriction is not set.
PinyinComboBox *pickList(const QString &name, bool pickOnly, QWidget *parent)
{
    auto *box = new PinyinComboBox(parent);
    box->setObjectName(name);
    box->setPickOnly(pickOnly);
    return box;
}

} // namespace

SettlementDialog::SettlementDialog(Session &session, const Setup &setup, QWidget *parent)
    : ShopDialog(parent), m_session(session), m_setup(setup)
{
    setObjectName(m_setup.className);
    setCaption(m_setup.caption);

    m_zvcode = new QLineEdit(m_setup.number, this);
    m_zvcode->setObjectName(QStringLiteral("zvcode"));
    m_zvcode->setReadOnly(true);
    m_partyBox = new QLineEdit(m_setup.party.name.trimmed(), this);
    m_partyBox->setObjectName(m_setup.partyBox);
    m_partyBox->setReadOnly(true);
    m_money = new MoneyPanel(m_setup.moneyLabels, this);
    m_fkfs = pickList(QStringLiteral("fkfs"), true, this);
    m_fplx = pickList(QStringLiteral("fplx"), true, this);
    m_zvdate = new QDateEdit(this);
    m_zvdate->setObjectName(QStringLiteral("zvdate"));
    m_zvdate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_zvdate->setCalendarPopup(true);
    m_ywy = pickList(QStringLiteral("ywy"), false, this);
    m_djbz = new QLineEdit(this);
    m_djbz->setObjectName(QStringLiteral("djbz"));
    m_szzh = pickList(QStringLiteral("szzh"), true, this);
    m_fhfs = pickList(QStringLiteral("fhfs"), false, this);
    m_dbfs = pickList(QStringLiteral("dbfs"), false, this);
    m_audit = new QCheckBox(m_setup.auditBox, this);
    m_audit->setObjectName(m_setup.auditName);
    m_print = new QCheckBox(QStringLiteral("打印单据"), this);
    m_print->setObjectName(m_setup.printName);
    m_ok = new QPushButton(m_setup.settleButton, this);
    m_ok->setObjectName(QStringLiteral("But_js"));
    m_cancel = new QPushButton(QStringLiteral("取消(Esc)"), this);
    m_cancel->setObjectName(QStringLiteral("But_qx"));

    auto *head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("业务单号:"), this), 0, 0);
    head->addWidget(m_zvcode, 0, 1);
    head->addWidget(new QLabel(m_setup.partyLabel, this), 0, 2);
    head->addWidget(m_partyBox, 0, 3);
    auto *lists = new QGridLayout;
    auto row = [&](int r, const QString &label, QWidget *w) {
        lists->addWidget(new QLabel(label, this), r, 0);
        lists->addWidget(w, r, 1);
    };
    row(0, QStringLiteral("付款方式:"), m_fkfs);
    row(1, QStringLiteral("发票类型:"), m_fplx);
    row(2, QStringLiteral("业务日期:"), m_zvdate);
    row(3, QStringLiteral("业务员:"), m_ywy);
    row(4, m_setup.accountLabel, m_szzh);
    row(5, QStringLiteral("运输方式:"), m_fhfs);
    row(6, m_setup.packingLabel, m_dbfs);
    auto *columns = new QHBoxLayout;
    columns->addWidget(m_money);
    columns->addLayout(lists);
    auto *remark = new QHBoxLayout;
    remark->addWidget(new QLabel(QStringLiteral("单据备注:"), this));
    remark->addWidget(m_djbz);
    m_buttonRow = new QHBoxLayout;
    m_buttonRow->addWidget(m_audit);
    m_buttonRow->addWidget(m_print);
    m_buttonRow->addStretch();
    m_buttonRow->addWidget(m_ok);
    m_buttonRow->addWidget(m_cancel);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(head);
    outer->addLayout(columns);
    outer->addLayout(remark);
    outer->addLayout(m_buttonRow);
    enableFocusChain();

    // Until firstShow() loads the start values, the panel holds just the document amount, rounded
    // to two decimals. It also keeps this amount if that loading fails.
    SettlementMoney start;
    start.pjje = dialect::round2(m_setup.pjje);
    m_money->setMoney(start);

    // A choice can arrive through the combo box's own list or through the match list, so both
    // signals lead to the same slot. The same holds for the invoice type below.
    connect(m_fkfs, &QComboBox::textActivated, this, &SettlementDialog::paymentChosen);
    connect(m_fkfs, &PinyinComboBox::itemChosen, this, &SettlementDialog::paymentChosen);
    connect(m_fplx, &QComboBox::textActivated, this, &SettlementDialog::invoiceChosen);
    connect(m_fplx, &PinyinComboBox::itemChosen, this, &SettlementDialog::invoiceChosen);
    connect(m_ok, &QPushButton::clicked, this, &SettlementDialog::settle);
    connect(m_cancel, &QPushButton::clicked, this, &SettlementDialog::reject);
    // Leaving the payment box emits neither of the signals above, so eventFilter() watches for the
    // lost focus.
    m_fkfs->installEventFilter(this);

    // Each shortcut is a named action on the dialog, and with the window context it works
    // whichever box has the focus.
    auto key = [this](const QString &name, const QKeySequence &keys,
                      void (SettlementDialog::*slot)()) {
        auto *a = new QAction(this);
        a->setObjectName(name);
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, slot);
        addAction(a);
    };
    key(QStringLiteral("K_settle"), QKeySequence(Qt::Key_F1), &SettlementDialog::settle);
    key(QStringLiteral("K_design"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P),
        &SettlementDialog::openDesigner);
}

const SettlementMoney &SettlementDialog::money() const
{
    return m_money->money();
}

// The lists must be filled before the start values are set, because fillLists() resets its boxes
// and would wipe them. m_showing makes paymentChosen() return at once meanwhile, so the start
// account and payment flag are not replaced by the method's defaults.
void SettlementDialog::firstShow()
{
    m_showing = true;
    m_money->freightBox()->setFocus();
    fillLists();
    const Globals &g = m_session.globals();
    auto start = startValues();
    if (database_ok(start)) {
        m_money->setMoney(start->money);
        // A start date that is empty or not in this format gives an invalid QDate, and today is
        // used instead.
        const QDate date = QDate::fromString(start->zvdate, QStringLiteral("yyyy-MM-dd"));
        m_zvdate->setDate(date.isValid() ? date : QDate::currentDate());
        m_fkfs->setText(start->fkfs);
        m_fplx->setText(start->fplx);
        // The rate comes with the start values, so settle() has one even if the user never touches
        // the invoice type.
        m_taxRate = start->fplx_sl;
        m_szzh->setText(start->szzh);
        m_ywy->setText(start->ywy);
        m_fhfs->setText(start->fhfs);
        m_dbfs->setText(start->dbfs);
        m_djbz->setText(start->djbz);
    }
    // The name in the setup is both the check box's object name and the parameter key. A value
    // other than "1" leaves the box unticked.
    m_audit->setChecked(g.param(m_setup.auditName) == u"1");
    m_print->setChecked(g.param(m_setup.printName) == u"1");
    m_showing = false;
}

void SettlementDialog::fillLists()
{
    const QSqlDatabase db = m_session.db();
    const Globals &g = m_session.globals();
    // Payment methods and invoice types carry their flag or tax rate.
    for (const auto &[box, kind] : {std::pair{m_fkfs, QStringLiteral("付款方式")},
                                    std::pair{m_fplx, QStringLiteral("发票类型")}}) {
        // The visible items and the match list are separate stores; both are emptied so that
        // filling again adds no duplicates.
        box->clear();
        box->clearMatchList();
        auto choices = dictionary_choices(db, g, kind);
        if (database_ok(choices)) {
            // Only payment methods are narrowed by the setup; invoice types are offered in full.
            const QList<DictionaryChoice> offered =
                box == m_fkfs ? offered_payment_methods(*choices, m_setup.paymentMethods)
                              : *choices;
            // The second value travels with the name as match data. invoiceChosen() reads it back
            // as the tax rate, whereas paymentChosen() looks its method up in the database again.
            for (const DictionaryChoice &c : offered)
                box->addMatchItem(c.name, c.bs);
        }
        box->reset();
        pick_list_hint(box, dictionary::emptyListHint(kind));
    }
    for (const auto &[box, kind] : {std::pair{m_szzh, QStringLiteral("收支帐户")},
                                    std::pair{m_fhfs, QStringLiteral("运输方式")},
                                    std::pair{m_dbfs, QStringLiteral("包装方式")}}) {
        // These three lists share one table, and the kind bound to the placeholder selects the
        // rows for each. A failed query does not stop the remaining lists from being filled.
        database_ok(combobox_fill(db, g, QStringLiteral("DataDictionary"), QStringLiteral("mc"),
                                  box, QStringLiteral("lb = ?"), {kind}));
        box->reset();
        pick_list_hint(box, dictionary::emptyListHint(kind));
    }
    // Only staff whose `ywy_bs` is 1 are offered as clerks.
    database_ok(combobox_fill(db, g, QStringLiteral("StaffInformation"), QStringLiteral("ygxm"),
                              m_ywy, QStringLiteral("ywy_bs = ?"), {QStringLiteral("1")}));
    m_ywy->reset();
}

// Puts the chosen method in the box, then takes the account and the flag from its database row. On
// a database error both stay as they were, though the box already shows the new method.
void SettlementDialog::paymentChosen(const QString &method)
{
    if (m_showing)
        return;
    m_fkfs->setText(method);
    auto choice = payment_method(m_session.db(), m_session.globals(), method);
    if (!database_ok(choice))
        return;
    // The outer result tells whether the query worked, the inner one whether a row was found. An
    // unknown method clears the account and sets the flag to "0", so nothing remains from the
    // method chosen before.
    if (*choice) {
        m_szzh->setText((*choice)->szzh);
        m_money->setPaymentFlag((*choice)->bs);
    } else {
        m_szzh->reset();
        m_money->setPaymentFlag(QStringLiteral("0"));
    }
}

void SettlementDialog::invoiceChosen(const QString &type)
{
    m_fplx->setText(type);
    // The rate is kept in a member because the box shows only the name. Match data "0.13" gives
    // 0.13; data that is empty or no number gives 0.
    m_taxRate = dialect::parseNumber(m_fplx->matchData(type).toString()).value_or(0.0);
}

bool SettlementDialog::eventFilter(QObject *watched, QEvent *event)
{
    // An emptied payment method must not leave its account behind. The event is still passed on,
    // so normal focus handling goes ahead.
    if (watched == m_fkfs && event->type() == QEvent::FocusOut && m_fkfs->text().isEmpty())
        m_szzh->reset();
    return ShopDialog::eventFilter(watched, event);
}

// Runs from the button and from F1. A shortcut does not move the focus, so an amount being edited
// has to be committed before the money is read; if that fails, nothing is posted.
void SettlementDialog::settle()
{
    // A value still being typed counts.
    if (!m_money->commitTyping())
        return;
    // An empty list also says which dictionary page fills it.
    auto withHint = [](const QString &notice, PinyinComboBox *box, const QString &kind) {
        return box->matchItems().isEmpty() ? notice + u'\n' + dictionary::emptyListHint(kind)
                                           : notice;
    };
    // A text of blanks counts as empty here, yet the method and invoice type are handed over below
    // as they stand. The account has no such check and may be empty.
    if (m_fkfs->text().trimmed().isEmpty()) {
        msg::notice(withHint(settlenotice::noPaymentMethod(), m_fkfs, QStringLiteral("付款方式")));
        m_fkfs->setFocus();
        return;
    }
    if (m_fplx->text().trimmed().isEmpty()) {
        msg::notice(withHint(settlenotice::noInvoiceType(), m_fplx, QStringLiteral("发票类型")));
        m_fplx->setFocus();
        return;
    }
    SettlementInput in;
    in.zvcode = m_setup.number;
    in.auditFirst = m_audit->isChecked();
    in.zvdate = dialect::dateText(m_zvdate->date());
    in.money = m_money->money();
    in.fkfs = m_fkfs->text();
    in.fplx = m_fplx->text();
    in.fplx_sl = m_taxRate;
    in.szzh = m_szzh->text().trimmed();
    in.ywy = m_ywy->text();
    in.fhfs = m_fhfs->text();
    in.dbfs = m_dbfs->text();
    in.djbz = m_djbz->text();
    in.party = m_setup.party;
    // When posting fails the dialog stays open with its entries intact, so the user can correct
    // them and try again.
    if (!post(in))
        return;
    // Set once posting has succeeded and before the follow-up work, so the state is already right
    // while afterPosted() runs.
    m_settled = true;
    // With printing ticked, the dialog leaves the screen before afterPosted() runs; accept() still
    // ends it afterwards.
    if (m_print->isChecked())
        hide();
    afterPosted(in, m_print->isChecked());
    accept();
}

void SettlementDialog::openDesigner()
{
    // If the document's print data cannot be read, the designer opens with an empty input, and the
    // variables set below still come from this dialog.
    auto printed = report::document_print_input(m_session, m_setup.side, m_setup.number, false);
    report::Input input = printed ? *printed : report::Input{};
    // The document is not settled yet: the designer shows what this dialog would print.
    const DocumentParty &party = m_setup.party;
    const SettlementMoney &money = m_money->money();
    report::DocumentVariables v;
    v.kindName = m_setup.reportName;
    v.party = party.name;
    v.phone = party.phone;
    v.contact = party.contact;
    v.zdy = party.clerk;
    // The printed date uses dots, as in 2024.03.05, unlike the dashes in the date box. The hour
    // below has no leading zero, as in 9:05:07.
    v.date = m_zvdate->date().toString(QStringLiteral("yyyy.MM.dd"));
    v.time = QTime::currentTime().toString(QStringLiteral("H:mm:ss"));
    v.number = m_setup.number;
    v.fkfs = m_fkfs->text();
    v.fplx = m_fplx->text();
    v.fhfs = m_fhfs->text();
    v.dbfs = m_dbfs->text();
    v.freight = money.yf_je;
    v.discount = money.yh_je;
    v.total = money.yfje;
    v.paid = money.bcfk;
    report::set_document_variables(input, m_session.globals(), v);
    design_report(m_session, m_setup.reportTemplate, input, this);
}
