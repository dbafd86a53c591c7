/*
 * Edits one opening-stock row in a form that is described as data. openingFields() lists the
 * fields in order, and binding() ties the same column names to the members of an OpeningStockRow.
 * load() goes from the database through the row to the form, and saveRow() goes the opposite way.
 * The two share m_id, the id under which the form's contents are saved.
 */
#include "TForm_zl_qckc_ae.h"

#include "DatabaseError.h"
#include "OpeningStock.h"
#include "Session.h"
#include "TForm_zl_qckc.h"

#include <QPushButton>

namespace {

// Each name here needs its partner in binding(): the 16 text and choice fields in its first list,
// the seven number fields in its second.
QList<PartFormField> openingFields()
{
    using F = PartFormField;
    auto t = [](const char *c, const char *l) {
        return F{QString::fromLatin1(c), QString::fromUtf8(l), F::Text, {}};
    };
    // Only a choice field fills the fourth value, the kind of its list.
    auto k = [](const char *c, const char *l, const char *kind) {
        return F{QString::fromLatin1(c), QString::fromUtf8(l), F::Choice, QString::fromUtf8(kind)};
    };
    auto n = [](const char *c, const char *l) {
        return F{QString::fromLatin1(c), QString::fromUtf8(l), F::Number, {}};
    };
    return {t("pjbm", "配件编码:"),
            t("pjmc", "配件名称:"),
            t("pjmc_jm", "拼音简码:"),
            k("pjfl", "配件分类:", "配件分类"),
            k("cxpp", "车型品牌:", "车型品牌"),
            k("cx", "车型:", "车型"),
            k("cd", "产地:", "产地"),
            k("dw", "单位:", "单位"),
            k("hw", "货位:", "货位"),
            k("ck", "仓库:", "仓库"),
            t("ycbm", "原厂编码:"),
            t("tyjh", "通用件号:"),
            t("pjgg", "配件规格:"),
            t("tycx", "通用车型:"),
            t("txm", "配件条码:"),
            n("sl", "期初数量:"),
            n("jhdj", "进货单价:"),
            n("xsdj", "销售单价:"),
            n("pfdj", "批发单价:"),
            n("dbdj", "调拨单价:"),
            n("ycdj", "原厂单价:"),
            n("wbdj", "外币单价:"),
            t("pjbz", "配件备注:")};
}

// The row's members bound to the form's columns.
PartBinding binding(OpeningStockRow &r)
{
    // These are pointers into r, so the binding must not be used after the row is gone. The list's
    // jhje column has no field in this form.
    return {{{QStringLiteral("pjbm"), &r.pjbm},
             {QStringLiteral("pjmc"), &r.pjmc},
             {QStringLiteral("pjmc_jm"), &r.pjmc_jm},
             {QStringLiteral("pjfl"), &r.pjfl},
             {QStringLiteral("cxpp"), &r.cxpp},
             {QStringLiteral("cx"), &r.cx},
             {QStringLiteral("cd"), &r.cd},
             {QStringLiteral("dw"), &r.dw},
             {QStringLiteral("hw"), &r.hw},
             {QStringLiteral("ck"), &r.ck},
             {QStringLiteral("ycbm"), &r.ycbm},
             {QStringLiteral("tyjh"), &r.tyjh},
             {QStringLiteral("pjgg"), &r.pjgg},
             {QStringLiteral("tycx"), &r.tycx},
             {QStringLiteral("txm"), &r.txm},
             {QStringLiteral("pjbz"), &r.pjbz}},
            {{QStringLiteral("sl"), &r.sl},
             {QStringLiteral("jhdj"), &r.jhdj},
             {QStringLiteral("xsdj"), &r.xsdj},
             {QStringLiteral("pfdj"), &r.pfdj},
             {QStringLiteral("dbdj"), &r.dbdj},
             {QStringLiteral("ycdj"), &r.ycdj},
             {QStringLiteral("wbdj"), &r.wbdj}}};
}

} // namespace

TForm_zl_qckc_ae::TForm_zl_qckc_ae(Session &session, TForm_zl_qckc *list, int id, QWidget *parent)
    : PartRecordDialog(session, list, id, QStringLiteral("TForm_zl_qckc_ae"),
                       id == 0 ? QStringLiteral("期初库存(新增)")
                               : QStringLiteral("期初库存(修改)"),
                       openingFields(), parent)
{
    // A new row has no neighbours to step to. The base class provides the buttons, so they can be
    // set only in the constructor's body.
    m_prev->setEnabled(id != 0);
    m_next->setEnabled(id != 0);
}

bool TForm_zl_qckc_ae::load(int id)
{
    auto r = opening_stock_load(m_session.db(), m_session.globals(), id);
    // On failure the form and m_id both stay as they were, so they still belong together.
    if (!database_ok(r))
        return false;
    m_form->showRecord(binding(*r));
    m_id = id;
    return true;
}

void TForm_zl_qckc_ae::saveRow()
{
    if (!nameGiven())
        return;
    // Starts from a fresh row, so members without a bound field keep their defaults.
    OpeningStockRow r;
    r.id = m_id;
    m_form->readRecord(binding(r));
    auto id = opening_stock_save(m_session.db(), m_session.globals(), r);
    // Passes on the id that the save returned, since a new row has none before it.
    if (database_ok(id))
        finishSave(*id);
}
