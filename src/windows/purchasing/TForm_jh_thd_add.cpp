/*
 * Fills the purchase return line dialog from one stock row and adds the entered line to the open
 * document. firstShow() reads the row and save() writes with the same m_stockId, so the line stays
 * tied to the row the dialog was opened for.
 */
#include "TForm_jh_thd_add.h"

#include "DatabaseError.h"
#include "LineRules.h"
#include "PartForm.h"
#include "SalesLineHost.h"
#include "Session.h"

TForm_jh_thd_add::TForm_jh_thd_add(Session &session, SalesLineHost &host, qint64 stockId,
                                   QWidget *parent)
    : ReturnLineDialog(session, host, host.windowKind().addDialog,
                       QStringLiteral("添加配件(入库退货)"), parent),
      m_stockId(stockId)
{
}

void TForm_jh_thd_add::firstShow()
{
    m_form->fillChoices();
    auto stock = line_stock_load(m_session.db(), m_session.globals(), m_stockId);
    // A failed read and a row that is not found both leave the fields unfilled.
    if (database_ok(stock) && *stock) {
        const LineStock &s = **stock;
        ReturnLine line;
        line.pjbm = s.pjbm;
        line.pjmc = s.pjmc;
        line.cx = s.cx;
        line.cd = s.cd;
        line.dw = s.dw;
        line.pjgg = s.pjgg;
        line.sl = -1.0;
        line.jhdj = line.xsdj = s.jhdj;
        showLine(line);
    }
    focusField(QStringLiteral("sl"));
}

void TForm_jh_thd_add::save()
{
    const ReturnLine line = entered();
    if (quantityRefused(line))
        return;
    auto id = return_line_add(m_session.db(), m_session.globals(), m_host.documentNumber(),
                              m_stockId, line);
    if (!database_ok(id))
        return;
    // The new line's id exists only after a successful add, so the reload follows the check.
    m_host.reloadLines(*id);
    m_host.focusSearchBox();
    accept();
}
