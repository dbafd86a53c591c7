/*
 * Edits one customer or supplier record in a dialog opened from the list window. The constructor
 * builds the boxes and registers the text ones in m_edits under their column names; firstShow
 * fills the combo lists and, for a modify, copies the list's current row into the boxes. save
 * gathers them into a record keyed by column, stores it and has the list refresh. An m_id of 0
 * means an add. Credit, deposit and price level exist for customers only, so later code tests
 * those pointers before use.
 */
#include "TForm_kh_da_ae.h"

#include "DatabaseError.h"
#include "FooterGrid.h"
#include "Messages.h"
#include "MoneyEdit.h"
#include "Pinyin.h"
#include "PinyinComboBox.h"
#include "Rights.h"
#include "Session.h"
#include "TForm_kh_da.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The stored values of the price level, in the order of the buttons. A button's id is its index
// here, so this list and the captions in the constructor must stay in step; index 4, stored as
// `0`, is the one captioned `标准`.
const QStringList kLevels = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                             QStringLiteral("D"), QStringLiteral("0")};
}

TForm_kh_da_ae::TForm_kh_da_ae(Session &session, TForm_kh_da &list, qint64 id, QWidget *parent)
    : ShopDialog(parent), m_session(session), m_list(list), m_kind(list.kind()), m_id(id)
{
    const bool c = m_kind == parties::Kind::Customer;
    setObjectName(QStringLiteral("TForm_kh_da_ae"));
    const QString base = c ? QStringLiteral("客户档案") : QStringLiteral("供应商档案");
    setCaption(base + (id == 0 ? QStringLiteral("[新增]") : QStringLiteral("[修改]")));

    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    layout->addLayout(grid);
    int row = 0, col = 0;
    // Fills the grid two fields to a row, each taking a label column and a box column. The fifth
    // field lands in row 2, with its label in column 0 and its box in column 1.
    auto place = [&](const QString &label, QWidget *w) {
        grid->addWidget(new QLabel(label, this), row, col * 2);
        grid->addWidget(w, row, col * 2 + 1);
        if (++col == 2) {
            col = 0;
            ++row;
        }
    };
    // Registering the box in m_edits is enough to have it both filled and saved: fillFromList and
    // record walk that map. The key must therefore be the exact column name.
    auto edit = [&](const QString &label, const QString &column) {
        auto *e = new QLineEdit(this);
        e->setObjectName(column);
        m_edits.insert(column, e);
        place(label, e);
        return e;
    };
    QLineEdit *name =
        edit(c ? QStringLiteral("客户名称:") : QStringLiteral("供应商名:"), QStringLiteral("khmc"));
    auto *initials = new QLineEdit(this);
    initials->setObjectName(QStringLiteral("khmc_jm"));
    initials->setReadOnly(true);
    m_edits.insert(QStringLiteral("khmc_jm"), initials);
    place(QString(), initials);
    // textChanged also fires for setText, so the initials follow the name when a record is filled
    // in, not just when the user types.
    connect(name, &QLineEdit::textChanged, this,
            [initials](const QString &t) { initials->setText(pinyin_initials(t)); });
    edit(c ? QStringLiteral("客户代码:") : QStringLiteral("代码:"), QStringLiteral("khdm"));
    edit(QStringLiteral("电话:"), QStringLiteral("lxdh"));
    edit(QStringLiteral("联系人:"), QStringLiteral("lxr"));
    edit(QStringLiteral("传真:"), QStringLiteral("gscz"));
    edit(QStringLiteral("地址:"), QStringLiteral("gsdz"));
    edit(QStringLiteral("邮编:"), QStringLiteral("yzbm"));
    m_category = new PinyinComboBox(this);
    m_category->setObjectName(QStringLiteral("lb"));
    place(QStringLiteral("类别:"), m_category);
    m_region = new PinyinComboBox(this);
    m_region->setObjectName(QStringLiteral("qy"));
    place(QStringLiteral("区域:"), m_region);
    edit(QStringLiteral("网址:"), QStringLiteral("gswz"));
    edit(QStringLiteral("开户银行:"), QStringLiteral("khyh"));
    edit(QStringLiteral("邮箱:"), QStringLiteral("dzyx"));
    edit(QStringLiteral("帐号:"), QStringLiteral("gszh"));
    edit(QStringLiteral("税号:"), QStringLiteral("gssh"));
    edit(QStringLiteral("手机:"), QStringLiteral("sj"));
    edit(QStringLiteral("QQ:"), QStringLiteral("qq"));
    // For a supplier the pointers set in this block have to be null, because firstShow,
    // fillFromList and record use them as the test for a customer.
    if (c) {
        m_credit = new MoneyEdit(this);
        m_credit->setObjectName(QStringLiteral("xyed"));
        place(QStringLiteral("信用额度:"), m_credit);
        auto *deposit = new QWidget(this);
        auto *h = new QHBoxLayout(deposit);
        h->setContentsMargins(0, 0, 0, 0);
        m_deposit = new MoneyEdit(deposit);
        m_deposit->setObjectName(QStringLiteral("yck"));
        m_depositButton = new QPushButton(QStringLiteral("..."), deposit);
        m_depositButton->setObjectName(QStringLiteral("But_yck"));
        h->addWidget(m_deposit);
        h->addWidget(m_depositButton);
        place(QStringLiteral("预存款:"), deposit);

        auto *levels = new QWidget(this);
        auto *lh = new QHBoxLayout(levels);
        lh->setContentsMargins(0, 0, 0, 0);
        m_levels = new QButtonGroup(this);
        m_levels->setExclusive(true);
        const QStringList captions = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                      QStringLiteral("D"), QStringLiteral("标准")};
        for (int i = 0; i < captions.size(); ++i) {
            auto *b = new QPushButton(captions.at(i), levels);
            b->setCheckable(true);
            b->setObjectName(QStringLiteral("sjbz_") + kLevels.at(i));
            // The id given here is what checkedId returns, and record uses it as the index into
            // kLevels.
            m_levels->addButton(b, i);
            lh->addWidget(b);
        }
        // A new customer starts at the standard level; fillFromList replaces it for an existing
        // one.
        m_levels->button(4)->setChecked(true);
        place(QStringLiteral("售价标准:"), levels);
    }
    // Moves to a fresh row if the last one is half full, as the remark takes the whole width. A
    // supplier has 17 fields, so row 8 is half full and the remark goes to row 9; a customer has
    // 20, which end evenly, and the remark goes to row 10.
    if (col != 0) {
        col = 0;
        ++row;
    }
    m_remark = new QPlainTextEdit(this);
    m_remark->setObjectName(QStringLiteral("bz"));
    m_remark->setMaximumHeight(60);
    grid->addWidget(new QLabel(QStringLiteral("备注:"), this), row, 0);
    grid->addWidget(m_remark, row, 1, 1, 3);

    auto *flags = new QHBoxLayout;
    if (c) {
        m_creditOn = new QCheckBox(QStringLiteral("启用信用额度"), this);
        m_creditOn->setObjectName(QStringLiteral("xyed_bs"));
        flags->addWidget(m_creditOn);
    }
    m_stop = new QCheckBox(QStringLiteral("停止往来"), this);
    m_stop->setObjectName(QStringLiteral("tzwl"));
    flags->addWidget(m_stop);
    // The caption names the opposite role: a customer's dialog offers `供应商`, a supplier's offers
    // `客户`. Both use the same `k_g_bs` column.
    m_other = new QCheckBox(c ? QStringLiteral("供应商") : QStringLiteral("客户"), this);
    m_other->setObjectName(QStringLiteral("k_g_bs"));
    flags->addWidget(m_other);
    flags->addStretch();
    auto *saveButton = new QPushButton(QStringLiteral("保存(&S)"), this);
    saveButton->setObjectName(QStringLiteral("But_save"));
    auto *closeButton = new QPushButton(QStringLiteral("关闭(Esc)"), this);
    closeButton->setObjectName(QStringLiteral("But_close"));
    flags->addWidget(saveButton);
    flags->addWidget(closeButton);
    layout->addLayout(flags);
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(closeButton, &QPushButton::clicked, this, &ShopDialog::reject);
    enableFocusChain();
}

// The combo lists are loaded before fillFromList, so the record's own category and region are set
// last.
void TForm_kh_da_ae::firstShow()
{
    const Globals &g = m_session.globals();
    database_ok(combobox_fill(m_session.db(), g, QStringLiteral("DataDictionary"),
                              QStringLiteral("mc"), m_category, QStringLiteral("lb = ?"),
                              {QStringLiteral("客户分类")}));
    database_ok(combobox_fill(m_session.db(), g, QStringLiteral("DataDictionary"),
                              QStringLiteral("mc"), m_region, QStringLiteral("lb = ?"),
                              {QStringLiteral("客户区域")}));
    // The button needs the right `zv215`. A supplier's dialog has no such button.
    if (m_depositButton)
        m_depositButton->setEnabled(right_held(g.UserRights, QStringLiteral("zv215")));
    if (m_id != 0)
        fillFromList();
    m_edits.value(QStringLiteral("khmc"))->setFocus();
}

// Takes the values from the grid's current row, not from a fresh read of the database, so that row
// must still be the record m_id names. Fields without a visible column, such as `khyh` and `sjbz`,
// are read as well, so the list's query has to supply them.
void TForm_kh_da_ae::fillFromList()
{
    FooterGrid *grid = m_list.grid();
    const int row = grid->currentRow();
    auto v = [&](const QString &f) { return grid->value(row, f); };
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it) {
        // The initials are skipped because setting the name computes them. Filling them from the
        // grid too would make the result depend on which of the two boxes the loop reaches last.
        if (it.key() != QStringLiteral("khmc_jm"))
            it.value()->setText(v(it.key()).toString());
    }
    m_category->setText(v(QStringLiteral("lb")).toString());
    m_region->setText(v(QStringLiteral("qy")).toString());
    m_remark->setPlainText(v(QStringLiteral("bz")).toString());
    m_stop->setChecked(v(QStringLiteral("tzwl")).toString() == QStringLiteral("1"));
    m_other->setChecked(v(QStringLiteral("k_g_bs")).toString() == QStringLiteral("1"));
    if (m_creditOn)
        m_creditOn->setChecked(v(QStringLiteral("xyed_bs")).toString() == QStringLiteral("1"));
    if (m_credit)
        m_credit->setValue(v(QStringLiteral("xyed")).toDouble());
    if (m_deposit)
        m_deposit->setValue(v(QStringLiteral("yck")).toDouble());
    if (m_levels) {
        // Spaces and case are ignored: " b " becomes B, index 1. An empty or unknown value gives
        // -1, and that, like a stored `0` at index 4, selects the standard button.
        const int level = kLevels.indexOf(v(QStringLiteral("sjbz")).toString().trimmed().toUpper());
        m_levels->button(level >= 0 && level < 4 ? level : 4)->setChecked(true);
    }
}

// Collects the boxes by column name; the computed initials come along because they are in m_edits.
// For a supplier the keys `xyed`, `yck` and `sjbz` are left out altogether, while `xyed_bs` is
// still sent.
parties::Record TForm_kh_da_ae::record() const
{
    parties::Record r;
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it)
        r.insert(it.key(), it.value()->text());
    r.insert(QStringLiteral("lb"), m_category->text());
    r.insert(QStringLiteral("qy"), m_region->text());
    r.insert(QStringLiteral("bz"), m_remark->toPlainText());
    // A null box counts as unchecked, so a supplier, which has no credit check box, gets `0`.
    auto flag = [](const QCheckBox *b) {
        return b && b->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    };
    r.insert(QStringLiteral("tzwl"), flag(m_stop));
    r.insert(QStringLiteral("k_g_bs"), flag(m_other));
    r.insert(QStringLiteral("xyed_bs"), flag(m_creditOn));
    if (m_credit)
        r.insert(QStringLiteral("xyed"), m_credit->value());
    if (m_deposit)
        r.insert(QStringLiteral("yck"), m_deposit->value());
    // With no button checked, checkedId is -1 and value falls back to the standard level `0`.
    if (m_levels)
        r.insert(QStringLiteral("sjbz"), kLevels.value(m_levels->checkedId(), QStringLiteral("0")));
    return r;
}

// A blank name, or one of spaces only, is refused before anything reaches the database, and the
// focus goes back to the name.
void TForm_kh_da_ae::save()
{
    QLineEdit *name = m_edits.value(QStringLiteral("khmc"));
    if (name->text().trimmed().isEmpty()) {
        msg::notice(parties::blankNameMessage(m_kind));
        name->setFocus();
        return;
    }
    auto saved = parties::save(m_session, m_kind, m_id, record());
    if (!saved) {
        // A duplicate name is recognised by comparing the error text, so parties::save must return
        // exactly what duplicateNameMessage gives. Any other error is shown as a database error.
        // In both cases the dialog stays open with its input.
        if (saved.error() == parties::duplicateNameMessage(m_kind)) {
            msg::notice(saved.error());
            name->setFocus();
        } else {
            showDatabaseError(saved.error());
        }
        return;
    }
    // A modify returns the list to the saved row and closes. After an add the dialog stays open
    // and m_id is still 0, so the next save adds another record instead of changing the one just
    // stored.
    if (m_id != 0) {
        m_list.refreshAfterSave(*saved, false);
        accept();
    } else {
        m_list.refreshAfterSave(*saved, true);
    }
}
