/*
 * Adds or edits one part attribute record through the shared part form. attributeFields() decides
 * what the form shows and binding() ties the same columns to the members of PartAttributes, so
 * loading and saving use one mapping in opposite directions. m_id links the two: load() sets it
 * and saveRow() writes to that row, with 0 meaning a new one. Enter in the name box is handled
 * here, opening a name picker while the box is empty.
 */
#include "TForm_zl_pjsx_ae.h"

#include "DatabaseError.h"
#include "FocusChain.h"
#include "Modal.h"
#include "PartRecords.h"
#include "Session.h"
#include "TForm_zl_pjmc_xz.h"
#include "TForm_zl_pjsx.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace {

QList<PartFormField> attributeFields()
{
    using F = PartFormField;
    auto t = [](const char *c, const char *l) {
        return F{QString::fromLatin1(c), QString::fromUtf8(l), F::Text, {}};
    };
    auto k = [](const char *c, const char *l, const char *kind) {
        return F{QString::fromLatin1(c), QString::fromUtf8(l), F::Choice, QString::fromUtf8(kind)};
    };
    auto n = [](const char *c, const char *l) {
        return F{QString::fromLatin1(c), QString::fromUtf8(l), F::Number, {}};
    };
    // A new column needs an entry here and in binding(), with the same name; the list order is the
    // order in the form.
    return {t("pjbm", "配件编码:"),
            t("pjmc", "配件名称:"),
            t("pjmc_jm", "拼音简码:"),
            k("pjfl", "配件分类:", "配件分类"),
            k("cxpp", "车型品牌:", "车型品牌"),
            k("cx", "车型:", "车型"),
            k("cd", "产地:", "产地"),
            k("dw", "单位:", "单位"),
            t("ycbm", "原厂编码:"),
            t("tyjh", "通用件号:"),
            t("pjgg", "配件规格:"),
            t("tycx", "通用车型:"),
            t("txm", "配件条码:"),
            n("jhdj", "参考进价:"),
            n("xsdj", "参考售价:"),
            n("jhdj1", "最高进价:"),
            n("xsdj1", "最低售价:"),
            t("pjbz", "配件备注:")};
}

// The row's members bound to the form's columns.
PartBinding binding(PartAttributes &r)
{
    // Holds pointers into `r`, so the binding must not outlive the record. Texts and numbers are
    // separate lists because their members differ in type.
    return {{{QStringLiteral("pjbm"), &r.pjbm},
             {QStringLiteral("pjmc"), &r.pjmc},
             {QStringLiteral("pjmc_jm"), &r.pjmc_jm},
             {QStringLiteral("pjfl"), &r.pjfl},
             {QStringLiteral("cxpp"), &r.cxpp},
             {QStringLiteral("cx"), &r.cx},
             {QStringLiteral("cd"), &r.cd},
             {QStringLiteral("dw"), &r.dw},
             {QStringLiteral("ycbm"), &r.ycbm},
             {QStringLiteral("tyjh"), &r.tyjh},
             {QStringLiteral("pjgg"), &r.pjgg},
             {QStringLiteral("tycx"), &r.tycx},
             {QStringLiteral("txm"), &r.txm},
             {QStringLiteral("pjbz"), &r.pjbz}},
            {{QStringLiteral("jhdj"), &r.jhdj},
             {QStringLiteral("xsdj"), &r.xsdj},
             {QStringLiteral("jhdj1"), &r.jhdj1},
             {QStringLiteral("xsdj1"), &r.xsdj1}}};
}

} // namespace

TForm_zl_pjsx_ae::TForm_zl_pjsx_ae(Session &session, TForm_zl_pjsx *list, int id, QWidget *parent)
    : PartRecordDialog(session, list, id, QStringLiteral("TForm_zl_pjsx_ae"),
                       id == 0 ? QStringLiteral("配件属性(新增)")
                               : QStringLiteral("配件属性(修改)"),
                       attributeFields(), parent)
{
    // Takes Enter in the name box away from the focus chain, so that eventFilter() alone decides
    // what it does.
    focusChain()->exemptEnter(m_form->nameBox());
    m_form->nameBox()->installEventFilter(this);
}

bool TForm_zl_pjsx_ae::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_form->nameBox() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Only a truly empty box opens the picker; a name of blanks moves the focus on like
            // any other text.
            if (m_form->nameBox()->text().isEmpty())
                pickName();
            else if (QWidget *next = focusChain()->neighbour(m_form->nameBox(), true))
                next->setFocus();
            // Swallows the key even when there is no next field, so Enter does not travel on to
            // the dialog.
            return true;
        }
    }
    return PartRecordDialog::eventFilter(watched, event);
}

void TForm_zl_pjsx_ae::pickName()
{
    // Both callbacks run later, when the form may already be destroyed. QPointer then turns null,
    // where a plain pointer would dangle.
    QPointer<PartForm> form = m_form;
    auto *picker = new TForm_zl_pjmc_xz(
        m_session, QStringLiteral("SX"),
        [form](const QString &chosen) {
            if (form)
                form->typeName(chosen);
        },
        this);
    // The result code is ignored: focus returns to the name box whether or not a name was picked.
    openModal(picker, [form](int) {
        if (form)
            form->nameBox()->setFocus();
    });
}

bool TForm_zl_pjsx_ae::load(int id)
{
    auto r = part_attributes_load(m_session.db(), m_session.globals(), id);
    if (!database_ok(r))
        return false;
    m_form->showRecord(binding(*r));
    // Set only after the row has loaded, so after a failed load a save still targets the row on
    // display.
    m_id = id;
    return true;
}

void TForm_zl_pjsx_ae::saveRow()
{
    if (!nameGiven())
        return;
    PartAttributes r;
    r.id = m_id;
    // The binding writes straight into `r`. Members it does not list, apart from the id set above,
    // keep their defaults.
    m_form->readRecord(binding(r));
    auto id = part_attributes_save(m_session.db(), m_session.globals(), r);
    // On failure finishSave() is skipped, so the form keeps what was typed.
    if (database_ok(id))
        finishSave(*id);
}
