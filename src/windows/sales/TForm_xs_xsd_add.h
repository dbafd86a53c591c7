#pragma once

#include "SalesLineDialog.h"

// Add line dialog ("添加配件"): a part of the sales window's current stock row goes into the
// document, after the quantity and price tests; a quantity above stock may be completed with an
// urgent part.
class TForm_xs_xsd_add : public SalesLineDialog
{
    Q_OBJECT
public:
    TForm_xs_xsd_add(Session &session, SalesLineHost &host, qint64 stockId,
                     QWidget *parent = nullptr);

    // "保存(&S)".
    void save() override;

protected:
    void firstShow() override;

private:
    // The urgent dialog for the quantity stock cannot give; the add dialog closes after it.
    void openUrgent(const LineStock &stock, const LineEntry &entry);

    qint64 m_stockId;
};
