#pragma once

#include "LineRules.h"
#include "PartFormDialog.h"

class QDateEdit;
class SalesLineHost;
class WindowTable;

// Reservation dialog ("预订配件"): reserves a part for the purchase side to order later. Opened
// from a sales window (its current stock row) or from the stock query (the values it hands over).
class TForm_xs_xsd_ydpj : public PartFormDialog
{
    Q_OBJECT
public:
    // Starts from the values given (a blank date means today).
    TForm_xs_xsd_ydpj(Session &session, const Reservation &start, QWidget *parent = nullptr);
    // Starts from the sales window's current stock row.
    TForm_xs_xsd_ydpj(Session &session, SalesLineHost &host, QWidget *parent = nullptr);

    // "保存(F1)".
    void save() override;

protected:
    void firstShow() override;

private:
    void build();

    Reservation m_start;
    QDateEdit *m_date = nullptr;
};

// The line dialogs other windows open through the window table: "TForm_xs_xsd_ydpj" (payload:
// the reservation's start values by column name, as the stock query hands them over).
void register_sales_line_windows(WindowTable &table);
