/*
 * Edits one staff record on two tabs, one for personal data and one for price limits and viewable
 * prices. The constructor builds the widgets, and firstShow then presets a new record or loads an
 * existing one through fill. Saving goes the other way: collect gathers the widgets into a
 * StaffRecord, staff_check tests it, staff_save stores it and the list is told. The plain text
 * fields are kept in m_texts in creation order, and fill and collect depend on that order.
 */
#include "TForm_zl_ygda_ae.h"

#include "DatabaseError.h"
#include "Messages.h"
#include "MoneyEdit.h"
#include "PinyinComboBox.h"
#include "RecordListWindow.h"
#include "Session.h"
#include "TForm_zl_ygda.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The price-right boxes in the order the page shows them.
const QList<QPair<QString, QString>> &rightBoxes()
{
    // The order matters beyond layout: fieldWidget takes the second box, xsdj, by position when a
    // check concerns the visible prices.
    static const QList<QPair<QString, QString>> boxes{
        {QStringLiteral("jhdj"), QStringLiteral("进货单价")},
        {QStringLiteral("xsdj"), QStringLiteral("销售单价")},
        {QStringLiteral("ycdj"), QStringLiteral("原厂单价")},
        {QStringLiteral("wbdj"), QStringLiteral("外币单价")},
        {QStringLiteral("pfdj"), QStringLiteral("批发单价")},
        {QStringLiteral("dbdj"), QStringLiteral("调拨单价")}};
    return boxes;
}

// A spin box accepts 0 to 99.99 with two decimals unless told otherwise and clamps anything else,
// so the range is widened to hold negative and large percentages.
QDoubleSpinBox *percentBox(const QString &name)
{
    auto *b = new QDoubleSpinBox;
    b->setObjectName(name);
    b->setRange(-100000.0, 100000.0);
    b->setDecimals(4);
    b->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return b;
}

// Starts without items; the value is whatever text is typed or set.
QComboBox *freeCombo(const QString &name)
{
    auto *c = new QComboBox;
    c->setObjectName(name);
    c->setEditable(true);
    return c;
}

} // namespace

// Builds all widgets but reads no data. An id of 0 stands for a new record and also selects the
// caption.
TForm_zl_ygda_ae::TForm_zl_ygda_ae(Session &session, TForm_zl_ygda *list, int id, QWidget *parent)
    : ShopDialog(parent), m_session(session), m_list(list), m_id(id)
{
    setObjectName(QStringLiteral("TForm_zl_ygda_ae"));
    setCaption(id == 0 ? QStringLiteral("员工档案") : QStringLiteral("员工档案(修改)"));

    auto *tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("PageControl"));

    // Page 1: the person.
    auto *info = new QWidget;
    auto *g = new QGridLayout(info);
    int row = 0;
    // Places a label and its field as half of a row: column 0 uses grid columns 0 and 1, column 1
    // uses 2 and 3. The row advances only after column 1, so calls must come in left and right
    // pairs.
    auto put = [&](const QString &label, QWidget *w, int column) {
        g->addWidget(new QLabel(label), row, column * 2);
        g->addWidget(w, row, column * 2 + 1);
        if (column == 1)
            ++row;
    };
    put(QStringLiteral("员工编号:"), text(QStringLiteral("ygbh")), 0);
    put(QStringLiteral("员工姓名:"), text(QStringLiteral("ygxm")), 1);
    // The two buttons get a parent of their own, which makes them exclude each other. Neither is
    // preselected.
    auto *sex = new QWidget;
    auto *sexLayout = new QHBoxLayout(sex);
    sexLayout->setContentsMargins(0, 0, 0, 0);
    m_male = new QRadioButton(QStringLiteral("男"));
    m_male->setObjectName(QStringLiteral("xb_m"));
    m_female = new QRadioButton(QStringLiteral("女"));
    m_female->setObjectName(QStringLiteral("xb_f"));
    sexLayout->addWidget(m_male);
    sexLayout->addWidget(m_female);
    put(QStringLiteral("性别:"), sex, 0);
    put(QStringLiteral("身份证号:"), text(QStringLiteral("sfzh")), 1);
    put(QStringLiteral("手机:"), text(QStringLiteral("sj")), 0);
    put(QStringLiteral("联系电话:"), text(QStringLiteral("lxdh")), 1);
    put(QStringLiteral("籍贯:"), text(QStringLiteral("jg")), 0);
    put(QStringLiteral("现住址:"), text(QStringLiteral("xzz")), 1);
    put(QStringLiteral("出生日期:"), text(QStringLiteral("csrq")), 0);
    put(QStringLiteral("职务:"), m_zw = freeCombo(QStringLiteral("zw")), 1);
    put(QStringLiteral("所属部门:"), m_ssbm = freeCombo(QStringLiteral("ssbm")), 0);
    put(QStringLiteral("入职时间:"), text(QStringLiteral("rzsj")), 1);
    put(QStringLiteral("E-mail:"), text(QStringLiteral("email")), 0);
    put(QStringLiteral("QQ:"), text(QStringLiteral("qq")), 1);
    m_dx = new MoneyEdit;
    m_dx->setObjectName(QStringLiteral("dx"));
    m_jt = new MoneyEdit;
    m_jt->setObjectName(QStringLiteral("jt"));
    put(QStringLiteral("底薪:"), m_dx, 0);
    put(QStringLiteral("津贴:"), m_jt, 1);
    g->addWidget(new QLabel(QStringLiteral("备注:")), row, 0);
    // The remark spans the three columns beside its label. It is the last text field created, so
    // it is also last in the arrays of fill and collect.
    g->addWidget(text(QStringLiteral("bz")), row++, 1, 1, 3);
    auto flagBox = [](const QString &caption, const QString &name) {
        auto *c = new QCheckBox(caption);
        c->setObjectName(name);
        return c;
    };
    auto *flags = new QHBoxLayout;
    flags->addWidget(m_biller = flagBox(QStringLiteral("是否开单员"), QStringLiteral("kdy_bs")));
    flags->addWidget(m_salesman = flagBox(QStringLiteral("是否业务员"), QStringLiteral("ywy_bs")));
    flags->addWidget(m_cashier = flagBox(QStringLiteral("是否出纳员"), QStringLiteral("cny_bs")));
    flags->addWidget(m_valid = flagBox(QStringLiteral("有效标志"), QStringLiteral("yxx_bs")));
    g->addLayout(flags, row++, 0, 1, 4);
    m_passwordPanel = new QWidget;
    m_passwordPanel->setObjectName(QStringLiteral("Panel_kdmm"));
    auto *pw = new QHBoxLayout(m_passwordPanel);
    pw->setContentsMargins(0, 0, 0, 0);
    pw->addWidget(new QLabel(QStringLiteral("输入开单密码:")));
    m_password = new QLineEdit;
    m_password->setObjectName(QStringLiteral("kdmm"));
    m_password->setEchoMode(QLineEdit::Password);
    pw->addWidget(m_password);
    // Hidden until the biller box is ticked, since the password belongs to billers alone.
    m_passwordPanel->setVisible(false);
    g->addWidget(m_passwordPanel, row++, 0, 1, 4);
    tabs->addTab(info, QStringLiteral("员工信息"));

    // Page 2: price rules and rights.
    auto *prices = new QWidget;
    auto *pv = new QVBoxLayout(prices);
    auto *copies = new QHBoxLayout;
    // Read-only copies of code and name, so the second tab shows whose prices are being set; they
    // follow the fields on the first tab.
    m_codeCopy = new QLineEdit;
    m_codeCopy->setObjectName(QStringLiteral("ygbh_copy"));
    m_codeCopy->setReadOnly(true);
    m_nameCopy = new QLineEdit;
    m_nameCopy->setObjectName(QStringLiteral("ygxm_copy"));
    m_nameCopy->setReadOnly(true);
    copies->addWidget(new QLabel(QStringLiteral("员工编号:")));
    copies->addWidget(m_codeCopy);
    copies->addWidget(new QLabel(QStringLiteral("员工姓名:")));
    copies->addWidget(m_nameCopy);
    pv->addLayout(copies);
    auto *sales = new QGroupBox(QStringLiteral("销售价格权限"));
    auto *sg = new QGridLayout(sales);
    QStringList baseNames;
    for (const QString &code : staff_price_codes())
        baseNames << staff_price_name(code);
    // Builds one limit row that reads as base + (base × percent %). The pointer parameters are
    // references, so the created widgets land in the members passed in. Prefix "g" gives the names
    // g_dj, g_dj_copy, g_fd and g_clear.
    auto ruleRow = [&](int r, const QString &caption, const QString &prefix, PinyinComboBox *&base,
                       QLineEdit *&copy, QDoubleSpinBox *&percent) {
        base = new PinyinComboBox;
        base->setObjectName(prefix + QStringLiteral("_dj"));
        base->setMatchItems(baseNames);
        base->setPickOnly(true);
        base->reset();
        copy = new QLineEdit;
        copy->setObjectName(prefix + QStringLiteral("_dj_copy"));
        copy->setReadOnly(true);
        percent = percentBox(prefix + QStringLiteral("_fd"));
        auto *clear = new QPushButton(QStringLiteral("置空"));
        clear->setObjectName(prefix + QStringLiteral("_clear"));
        sg->addWidget(new QLabel(caption), r, 0);
        sg->addWidget(base, r, 1);
        sg->addWidget(new QLabel(QStringLiteral("+ (")), r, 2);
        sg->addWidget(copy, r, 3);
        sg->addWidget(new QLabel(QStringLiteral("×")), r, 4);
        sg->addWidget(percent, r, 5);
        sg->addWidget(new QLabel(QStringLiteral("% )")), r, 6);
        sg->addWidget(clear, r, 7);
        // Repeats the chosen base inside the brackets, so the formula on screen names the same
        // price twice.
        connect(base, &QComboBox::currentTextChanged, copy, &QLineEdit::setText);
        // Captures the pointers by value, because the handler runs long after ruleRow has
        // returned.
        connect(clear, &QPushButton::clicked, this, [base, percent] {
            base->reset();
            percent->setValue(0.0);
        });
    };
    ruleRow(0, QStringLiteral("最高售价 = "), QStringLiteral("g"), m_highBase, m_highCopy,
            m_highPercent);
    ruleRow(1, QStringLiteral("最低售价 = "), QStringLiteral("d"), m_lowBase, m_lowCopy,
            m_lowPercent);
    sg->addWidget(new QLabel(QStringLiteral("注: 最高售价 = 批发单价 + (批发单价 * 50%)\n"
                                            "     最低售价 = 批发单价 + (批发单价 * 10%)\n"
                                            "     价格为空时,系统不对销售价格进行限制")),
                  2, 0, 1, 8);
    pv->addWidget(sales);
    auto *see = new QGroupBox(QStringLiteral("查看价格权限"));
    auto *seeLayout = new QGridLayout(see);
    int i = 0;
    for (const auto &[code, name] : rightBoxes()) {
        auto *c = flagBox(name, QStringLiteral("qx_") + code);
        // The code travels with the box as a property, so loading and saving match on it and not
        // on the caption.
        c->setProperty("priceCode", code);
        m_rights << c;
        // Three boxes to a row: the fifth, with i = 4, goes to row 1, column 1.
        seeLayout->addWidget(c, i / 3, i % 3);
        ++i;
    }
    pv->addWidget(see);
    pv->addStretch();
    tabs->addTab(prices, QStringLiteral("员工价格权限"));

    auto *save = new QPushButton(QStringLiteral("保存(F1)"));
    save->setObjectName(QStringLiteral("saveButton"));
    auto *close = new QPushButton(QStringLiteral("关闭(Esc)"));
    close->setObjectName(QStringLiteral("closeButton"));
    connect(save, &QPushButton::clicked, this, [this] { saveRecord(); });
    connect(close, &QPushButton::clicked, this, &ShopDialog::reject);
    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [this] { saveRecord(); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addLayout(buttons);

    // Unticking the biller box also clears the password, so a hidden entry does not reappear when
    // the box is ticked again.
    connect(m_biller, &QCheckBox::toggled, this, [this](bool on) {
        m_passwordPanel->setVisible(on);
        if (!on)
            m_password->clear();
    });
    // text() keeps no separate member per field, so the field is found by its object name; the
    // name given at creation must stay the same.
    connect(findChild<QLineEdit *>(QStringLiteral("ygbh")), &QLineEdit::textChanged, m_codeCopy,
            &QLineEdit::setText);
    connect(findChild<QLineEdit *>(QStringLiteral("ygxm")), &QLineEdit::textChanged, m_nameCopy,
            &QLineEdit::setText);
    enableFocusChain();
}

// Creates a text field and appends it to m_texts. Adding, removing or moving a call shifts the
// positions, so the arrays in fill and collect must change with it.
QLineEdit *TForm_zl_ygda_ae::text(const QString &name)
{
    auto *e = new QLineEdit;
    e->setObjectName(name);
    m_texts << e;
    return e;
}

// Prepares the form once the dialog appears. A new record starts as valid, with the sales price as
// the one visible price.
void TForm_zl_ygda_ae::firstShow()
{
    if (m_id == 0) {
        m_valid->setChecked(true);
        for (QCheckBox *c : m_rights)
            if (c->property("priceCode").toString() == u"xsdj")
                c->setChecked(true);
    } else {
        auto r = staff_load(m_session.db(), m_session.globals(), m_id);
        if (!database_ok(r)) {
            // Without its data the form would be blank yet still carry the id, and saving would
            // send those blanks for an existing person. The dialog closes instead.
            reject();
            return;
        }
        fill(*r);
    }
    findChild<QLineEdit *>(QStringLiteral("ygbh"))->setFocus();
}

void TForm_zl_ygda_ae::fill(const StaffRecord &r)
{
    // Same order as the text() calls in the constructor; the loop pairs them purely by position,
    // and both have twelve entries.
    const QString values[] = {r.ygbh, r.ygxm, r.sfzh, r.sj,    r.lxdh, r.jg,
                              r.xzz,  r.csrq, r.rzsj, r.email, r.qq,   r.bz};
    for (int i = 0; i < m_texts.size(); ++i)
        m_texts[i]->setText(values[i]);
    m_male->setChecked(r.xb == u"男");
    m_female->setChecked(r.xb == u"女");
    m_zw->setEditText(r.zw);
    m_ssbm->setEditText(r.ssbm);
    m_dx->setValue(r.dx);
    m_jt->setValue(r.jt);
    m_biller->setChecked(r.biller);
    // Set directly because the toggled signal fires only when the box changes, so it cannot be
    // relied on here.
    m_passwordPanel->setVisible(r.biller);
    // The loaded password is not put on screen. The field starts empty and afterwards holds just
    // what is typed in this dialog.
    m_password->clear();
    m_salesman->setChecked(r.salesman);
    m_cashier->setChecked(r.cashier);
    m_valid->setChecked(r.valid);
    m_highBase->reset();
    // The record stores a price code while the box shows its name; collect translates back with
    // staff_price_code.
    m_highBase->setText(staff_price_name(r.highBase));
    // A percentage means nothing without a base price, so it shows as 0 when the base is empty.
    m_highPercent->setValue(r.highBase.isEmpty() ? 0.0 : r.highPercent);
    m_lowBase->reset();
    m_lowBase->setText(staff_price_name(r.lowBase));
    m_lowPercent->setValue(r.lowBase.isEmpty() ? 0.0 : r.lowPercent);
    for (QCheckBox *c : m_rights)
        c->setChecked(r.visiblePrices.contains(c->property("priceCode").toString()));
}

// Reads the form back into a record, the reverse of fill. The id is the one the dialog was opened
// with, so it stays 0 for a new person.
StaffRecord TForm_zl_ygda_ae::collect() const
{
    StaffRecord r;
    r.id = m_id;
    // Pointers to the members in the order of m_texts, matching the values array in fill.
    QString *targets[] = {&r.ygbh, &r.ygxm, &r.sfzh, &r.sj,    &r.lxdh, &r.jg,
                          &r.xzz,  &r.csrq, &r.rzsj, &r.email, &r.qq,   &r.bz};
    for (int i = 0; i < m_texts.size(); ++i)
        *targets[i] = m_texts[i]->text();
    // With neither button chosen the field stays empty.
    r.xb = m_male->isChecked()     ? QStringLiteral("男")
           : m_female->isChecked() ? QStringLiteral("女")
                                   : QString();
    r.zw = m_zw->currentText();
    r.ssbm = m_ssbm->currentText();
    r.dx = m_dx->value();
    r.jt = m_jt->value();
    r.biller = m_biller->isChecked();
    r.salesman = m_salesman->isChecked();
    r.cashier = m_cashier->isChecked();
    r.valid = m_valid->isChecked();
    // A password is passed on only for a biller; for anyone else it is empty.
    r.password = r.biller ? m_password->text() : QString();
    r.highBase = staff_price_code(m_highBase->text());
    r.highPercent = m_highPercent->value();
    r.lowBase = staff_price_code(m_lowBase->text());
    r.lowPercent = m_lowPercent->value();
    for (QCheckBox *c : m_rights)
        if (c->isChecked())
            r.visiblePrices << c->property("priceCode").toString();
    return r;
}

// Maps a failed check to the widget to focus, or null when the message concerns no single field.
QWidget *TForm_zl_ygda_ae::fieldWidget(StaffField field) const
{
    switch (field) {
    case StaffField::name:
        return findChild<QLineEdit *>(QStringLiteral("ygxm"));
    case StaffField::highPercent:
        return m_highPercent;
    case StaffField::lowPercent:
        return m_lowPercent;
    case StaffField::visiblePrices:
        return m_rights.at(1);
    case StaffField::none:
        break;
    }
    return nullptr;
}

// Checks and stores the record; reached from the save button and from F1. After a failed check or
// a database error the dialog stays open with its contents.
void TForm_zl_ygda_ae::saveRecord()
{
    // Must come before collect reads the amounts: F1 leaves the focus where it is, so an amount
    // may still be in the middle of being typed.
    m_dx->commit();
    m_jt->commit();
    const StaffRecord r = collect();
    if (const StaffCheck check = staff_check(r); !check.message.isEmpty()) {
        msg::notice(check.message);
        if (QWidget *w = fieldWidget(check.field)) {
            auto *tabs = findChild<QTabWidget *>(QStringLiteral("PageControl"));
            // The name is on the first tab and the other checked fields on the second. The tab is
            // switched first, since a widget on a hidden page cannot take the focus straight away.
            tabs->setCurrentIndex(check.field == StaffField::name ? 0 : 1);
            w->setFocus();
        }
        return;
    }
    auto id = staff_save(m_session.db(), m_session.globals(), r);
    if (!database_ok(id))
        return;
    // Hands over the id returned by the save, which a new record did not have before; the last
    // argument tells an edit from an addition.
    finish_record_save(m_list, this, *id, m_id != 0);
}
