/*
 * Loads and saves one opening-stock row through the form inherited from PartRecordDialog. Both
 * directions use the same binding between form columns and OpeningStockRow members, and m_id
 * carries the row's identity from load to saveRow.
 */
#include "TForm_zl_qckc_ae.h"

#include "DatabaseError.h"
#include "OpeningStock.h"
#include "Session.h"
#include "TForm_zl_qckc.h"

#include <QPushButton>

namespace {

QList<PartFormField> openingFields()
{
    // The last argument gives sl its own caption, naming it as the opening quantity.
    return part_fields({QStringLiteral("pjbm"), QStringLiteral("pjmc"), QStringLiteral("pjmc_jm"),
                        QStringLiteral("pjfl"), QStringLiteral("cxpp"), QStringLiteral("cx"),
                        QStringLiteral("cd"),   QStringLiteral("dw"),   QStringLiteral("hw"),
                        QStringLiteral("ck"),   QStringLiteral("ycbm"), QStringLiteral("tyjh"),
                        QStringLiteral("pjgg"), QStringLiteral("tycx"), QStringLiteral("txm"),
                        QStringLiteral("sl"),   QStringLiteral("jhdj"), QStringLiteral("xsdj"),
                        QStringLiteral("pfdj"), QStringLiteral("dbdj"), QStringLiteral("ycdj"),
                        QStringLiteral("wbdj"), QStringLiteral("pjbz")},
                       {{QStringLiteral("sl"), QStringLiteral("期初数量:")}});
}

// The row's members bound to the form's columns.
PartBinding binding(OpeningStockRow &r)
{
    // The binding refers to the caller's row, so that row has to stay alive while the form reads
    // or fills it.
    return stock_part_binding(r);
}

} // namespace

TForm_zl_qckc_ae::TForm_zl_qckc_ae(Session &session, TForm_zl_qckc *list, int id, QWidget *parent)
    : PartRecordDialog(session, list, id, QStringLiteral("TForm_zl_qckc_ae"),
                       id == 0 ? QStringLiteral("期初库存(新增)")
                               : QStringLiteral("期初库存(修改)"),
                       openingFields(), parent)
{
    // A new record has no place in the list yet, so there is no previous or next row to step to.
    m_prev->setEnabled(id != 0);
    m_next->setEnabled(id != 0);
}

bool TForm_zl_qckc_ae::load(int id)
{
    auto r = opening_stock_load(m_session.db(), m_session.globals(), id);
    if (!database_ok(r))
        return false;
    m_form->showRecord(binding(*r));
    // Follows the successful load, so a failure keeps the old id with the old form contents.
    m_id = id;
    return true;
}

void TForm_zl_qckc_ae::saveRow()
{
    if (!nameGiven())
        return;
    OpeningStockRow r;
    // Without this the save would get a row with no link to the record being edited.
    r.id = m_id;
    m_form->readRecord(binding(r));
    auto id = opening_stock_save(m_session.db(), m_session.globals(), r);
    if (database_ok(id))
        finishSave(*id);
}
