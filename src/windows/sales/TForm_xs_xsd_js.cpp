#include "TForm_xs_xsd_js.h"

#include "Capitals.h"

#include "DatabaseError.h"
#include "Designer.h"
#include "Dialect.h"
#include "Dictionary.h"
#include "FocusChain.h"
#include "Messages.h"
#include "MoneyEdit.h"
#include "PinyinComboBox.h"
#include "PrintJobs.h"
#include "Printing.h"
#include "Session.h"
#include "TForm_xs_xsd.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

PinyinComboBox *pickList(const QString &name, bool pickOnly, QWidget *parent)
{
    auto *box = new PinyinComboBox(parent);
    box->setObjectName(name);
    box->setPickOnly(pickOnly);
    return box;
}

} // namespace

TForm_xs_xsd_js::TForm_xs_xsd_js(Session &session, TForm_xs_xsd &window, QWidget *parent)
    : ShopDialog(parent), m_session(session), m_window(window)
{
    setObjectName(QStringLiteral("TForm_xs_xsd_js"));
    setCaption(QStringLiteral("销售"));

    m_zvcode = new QLineEdit(window.documentNumber(), this);
    m_zvcode->setObjectName(QStringLiteral("zvcode"));
    m_zvcode->setReadOnly(true);
    m_khmc = new QLineEdit(window.customerName(), this);
    m_khmc->setObjectName(QStringLiteral("khmc"));
    m_khmc->setReadOnly(true);
    auto money = [this](const QString &name, bool readOnly) {
        auto *box = new MoneyEdit(this);
        box->setObjectName(name);
        box->setReadOnly(readOnly);
        return box;
    };
    m_pjje = money(QStringLiteral("pjje"), true);
    m_yf_je = money(QStringLiteral("yf_je"), false);
    m_yh_zk = new QDoubleSpinBox(this);
    m_yh_zk->setObjectName(QStringLiteral("yh_zk"));
    m_yh_zk->setDecimals(2);
    m_yh_zk->setRange(0.0, 10.0);
    m_yh_zk->setSingleStep(0.05);
    m_yh_zk->setValue(1.0);
    m_yh_je = money(QStringLiteral("yh_je"), false);
    m_yfje = money(QStringLiteral("yfje"), true);
    m_bcfk = money(QStringLiteral("bcfk"), false);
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
    m_cksh = new QCheckBox(QStringLiteral("审核出库"), this);
    m_cksh->setObjectName(QStringLiteral("cksh"));
    m_ckdy = new QCheckBox(QStringLiteral("打印单据"), this);
    m_ckdy->setObjectName(QStringLiteral("ckdy"));
    m_ok = new QPushButton(QStringLiteral("结算(F1)"), this);
    m_ok->setObjectName(QStringLiteral("But_js"));
    m_cancel = new QPushButton(QStringLiteral("取消(Esc)"), this);
    m_cancel->setObjectName(QStringLiteral("But_qx"));
    m_repayment = new QPushButton(QStringLiteral("..."), this);
    m_repayment->setObjectName(QStringLiteral("SpeedButton1"));
    m_repayment->setToolTip(QStringLiteral("设置[还款日期]"));
    // The repayment-date dialog is not part of the program yet.
    m_repayment->setEnabled(false);

    auto *form = new QGridLayout;
    auto row = [&](int r, int c, const QString &label, QWidget *w) {
        form->addWidget(new QLabel(label, this), r, c);
        form->addWidget(w, r, c + 1);
    };
    row(0, 0, QStringLiteral("业务单号:"), m_zvcode);
    row(0, 2, QStringLiteral("客户名称:"), m_khmc);
    row(1, 0, QStringLiteral("配件金额:"), m_pjje);
    row(1, 2, QStringLiteral("付款方式:"), m_fkfs);
    row(2, 0, QStringLiteral("运输费用:"), m_yf_je);
    row(2, 2, QStringLiteral("发票类型:"), m_fplx);
    auto *rate = new QHBoxLayout;
    rate->addWidget(m_yh_zk);
    rate->addWidget(new QLabel(QStringLiteral("折"), this));
    rate->addWidget(new QLabel(QStringLiteral("折扣: 1为不打折"), this));
    rate->addWidget(new QLabel(QStringLiteral("0.9为打9折"), this));
    form->addLayout(rate, 3, 1);
    row(3, 2, QStringLiteral("业务日期:"), m_zvdate);
    row(4, 0, QStringLiteral("优惠金额:"), m_yh_je);
    row(4, 2, QStringLiteral("业务员:"), m_ywy);
    row(5, 0, QStringLiteral("应收总额:"), m_yfje);
    row(5, 2, QStringLiteral("收款帐户:"), m_szzh);
    row(6, 0, QStringLiteral("本次收款:"), m_bcfk);
    row(6, 2, QStringLiteral("运输方式:"), m_fhfs);
    row(7, 0, QStringLiteral("单据备注:"), m_djbz);
    row(7, 2, QStringLiteral("包 装:"), m_dbfs);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_cksh);
    buttons->addWidget(m_ckdy);
    buttons->addWidget(m_repayment);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addLayout(buttons);
    enableFocusChain();

    m_money.pjje = dialect::round2(window.linesXsje());

    connect(m_yf_je, &MoneyEdit::valueChanged, this, &TForm_xs_xsd_js::freightOrDiscountChanged);
    connect(m_yh_je, &MoneyEdit::valueChanged, this, &TForm_xs_xsd_js::freightOrDiscountChanged);
    connect(m_yh_zk, &QDoubleSpinBox::valueChanged, this, &TForm_xs_xsd_js::rateChanged);
    connect(m_bcfk, &MoneyEdit::valueChanged, this, [this](double v) { m_money.bcfk = v; });
    connect(m_fkfs, &QComboBox::textActivated, this, &TForm_xs_xsd_js::paymentChosen);
    connect(m_fkfs, &PinyinComboBox::itemChosen, this, &TForm_xs_xsd_js::paymentChosen);
    connect(m_fplx, &QComboBox::textActivated, this, &TForm_xs_xsd_js::invoiceChosen);
    connect(m_fplx, &PinyinComboBox::itemChosen, this, &TForm_xs_xsd_js::invoiceChosen);
    connect(m_ok, &QPushButton::clicked, this, &TForm_xs_xsd_js::settle);
    connect(m_cancel, &QPushButton::clicked, this, &TForm_xs_xsd_js::reject);
    m_fkfs->installEventFilter(this);

    auto key = [this](const QString &name, const QKeySequence &keys,
                      void (TForm_xs_xsd_js::*slot)()) {
        auto *a = new QAction(this);
        a->setObjectName(name);
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, slot);
        addAction(a);
    };
    key(QStringLiteral("K_settle"), QKeySequence(Qt::Key_F1), &TForm_xs_xsd_js::settle);
    key(QStringLiteral("K_design"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P),
        &TForm_xs_xsd_js::openDesigner);
}

void TForm_xs_xsd_js::firstShow()
{
    m_showing = true;
    m_yf_je->setFocus();
    fillLists();
    const Globals &g = m_session.globals();
    auto start = settlement_start(m_session.db(), g, m_window.documentMemory(), m_money.pjje);
    if (database_ok(start)) {
        m_money = start->money;
        const QDate date = QDate::fromString(start->zvdate, QStringLiteral("yyyy-MM-dd"));
        m_zvdate->setDate(date.isValid() ? date : QDate::currentDate());
        m_fkfs->setText(start->fkfs);
        m_fplx->setText(start->fplx);
        m_taxRate = start->fplx_sl;
        m_szzh->setText(start->szzh);
        m_ywy->setText(start->ywy);
        m_fhfs->setText(start->fhfs);
        m_dbfs->setText(start->dbfs);
        m_djbz->setText(start->djbz);
    }
    m_cksh->setChecked(g.param(QStringLiteral("cksh")) == u"1");
    m_ckdy->setChecked(g.param(QStringLiteral("ckdy")) == u"1");
    m_showing = false;
    showMoney();
}

void TForm_xs_xsd_js::fillLists()
{
    const QSqlDatabase db = m_session.db();
    const Globals &g = m_session.globals();
    // Payment methods and invoice types carry their flag or tax rate.
    for (const auto &[box, kind] : {std::pair{m_fkfs, QStringLiteral("付款方式")},
                                    std::pair{m_fplx, QStringLiteral("发票类型")}}) {
        box->clear();
        box->clearMatchList();
        auto choices = dictionary_choices(db, g, kind);
        if (database_ok(choices))
            for (const DictionaryChoice &c : *choices)
                box->addMatchItem(c.name, c.bs);
        box->reset();
        pick_list_hint(box, dictionary::emptyListHint(kind));
    }
    for (const auto &[box, kind] : {std::pair{m_szzh, QStringLiteral("收支帐户")},
                                    std::pair{m_fhfs, QStringLiteral("运输方式")},
                                    std::pair{m_dbfs, QStringLiteral("包装方式")}}) {
        database_ok(combobox_fill(db, g, QStringLiteral("DataDictionary"), QStringLiteral("mc"),
                                  box, QStringLiteral("lb = ?"), {kind}));
        box->reset();
        pick_list_hint(box, dictionary::emptyListHint(kind));
    }
    database_ok(combobox_fill(db, g, QStringLiteral("StaffInformation"), QStringLiteral("ygxm"),
                              m_ywy, QStringLiteral("ywy_bs = ?"), {QStringLiteral("1")}));
    m_ywy->reset();
}

void TForm_xs_xsd_js::showMoney()
{
    m_pjje->setValue(m_money.pjje);
    m_yf_je->setValue(m_money.yf_je);
    m_yh_je->setValue(m_money.yh_je);
    m_yfje->setValue(m_money.yfje);
    m_bcfk->setValue(m_money.bcfk);
}

void TForm_xs_xsd_js::freightOrDiscountChanged()
{
    m_money.yf_je = m_yf_je->value();
    m_money.yh_je = m_yh_je->value();
    m_money.recompute();
    showMoney();
}

void TForm_xs_xsd_js::rateChanged()
{
    m_money.setRate(m_yh_zk->value());
    showMoney();
}

void TForm_xs_xsd_js::paymentChosen(const QString &method)
{
    if (m_showing)
        return;
    m_fkfs->setText(method);
    auto choice = payment_method(m_session.db(), m_session.globals(), method);
    if (!database_ok(choice))
        return;
    if (*choice) {
        m_money.paymentFlag = (*choice)->bs;
        m_szzh->setText((*choice)->szzh);
    } else {
        m_money.paymentFlag = QStringLiteral("0");
        m_szzh->reset();
    }
    m_money.recompute();
    showMoney();
}

void TForm_xs_xsd_js::invoiceChosen(const QString &type)
{
    m_fplx->setText(type);
    m_taxRate = dialect::parseNumber(m_fplx->matchData(type).toString()).value_or(0.0);
}

bool TForm_xs_xsd_js::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_fkfs && event->type() == QEvent::FocusOut && m_fkfs->text().isEmpty())
        m_szzh->reset();
    return ShopDialog::eventFilter(watched, event);
}

void TForm_xs_xsd_js::settle()
{
    // A value still being typed counts.
    for (MoneyEdit *box : {m_yf_je, m_yh_je, m_bcfk})
        if (box->hasFocus() && !box->commit())
            return;
    // An empty list also says which dictionary page fills it.
    auto withHint = [](const QString &notice, PinyinComboBox *box, const QString &kind) {
        return box->matchItems().isEmpty() ? notice + u'\n' + dictionary::emptyListHint(kind)
                                           : notice;
    };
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
    in.zvcode = m_window.documentNumber();
    in.auditFirst = m_cksh->isChecked();
    in.zvdate = dialect::dateText(m_zvdate->date());
    in.money = m_money;
    in.fkfs = m_fkfs->text();
    in.fplx = m_fplx->text();
    in.fplx_sl = m_taxRate;
    in.szzh = m_szzh->text().trimmed();
    in.ywy = m_ywy->text();
    in.fhfs = m_fhfs->text();
    in.dbfs = m_dbfs->text();
    in.djbz = m_djbz->text();
    in.party = m_window.party();
    auto result = sales_settle(m_session.db(), m_session.globals(), in);
    if (!database_ok(result))
        return;
    m_settled = true;
    if (m_ckdy->isChecked()) {
        hide();
        report::print_document(m_session, report::DocumentSide::Sales, in.zvcode, false,
                               m_window.hostWidget());
    }
    m_window.afterSettlement();
    accept();
}

void TForm_xs_xsd_js::openDesigner()
{
    auto printed = report::document_print_input(m_session, report::DocumentSide::Sales,
                                                m_window.documentNumber(), false);
    report::Input input = printed ? *printed : report::Input{};
    // The document is not settled yet: the designer shows what this dialog would print.
    const DocumentParty party = m_window.party();
    input.setVariable(QStringLiteral("zv_khmc"), party.name);
    input.setVariable(QStringLiteral("zv_lxdh"), party.phone);
    input.setVariable(QStringLiteral("zv_lxr"), party.contact);
    input.setVariable(QStringLiteral("zv_zdy"), party.clerk);
    input.setVariable(QStringLiteral("zv_date"),
                      m_zvdate->date().toString(QStringLiteral("yyyy.MM.dd")));
    input.setVariable(QStringLiteral("zv_fkfs"), m_fkfs->text());
    input.setVariable(QStringLiteral("zv_fplx"), m_fplx->text());
    input.setVariable(QStringLiteral("zv_fhfs"), m_fhfs->text());
    input.setVariable(QStringLiteral("zv_dbfs"), m_dbfs->text());
    input.setVariable(QStringLiteral("zv_yf"), m_money.yf_je);
    input.setVariable(QStringLiteral("zv_yh"), m_money.yh_je);
    input.setVariable(QStringLiteral("zv_ssje"), m_money.yfje);
    auto capitals = amount_in_capitals(m_money.yfje);
    input.setVariable(QStringLiteral("zv_ssje_dx"), capitals ? *capitals : QString());
    input.setVariable(QStringLiteral("zv_bcsk"), m_money.bcfk);
    design_report(m_session, QStringLiteral("xsd"), input, this);
}
