#pragma once

#include "ImportLinesDialog.h"

class SalesDocumentWindow;

// Quotation-lines dialog ("报价转入"): the lines of a settled quotation with what is left of
// each; the quantities typed into "本次转入" go into the window's document with "转入销售单".
// Read-only ("报价明细") it only shows every line.
class TForm_xs_xsd_open_bjzr : public ImportLinesDialog
{
    Q_OBJECT
public:
    TForm_xs_xsd_open_bjzr(Session &session, SalesDocumentWindow &window, const QString &quotation,
                           bool readOnly, QWidget *parent = nullptr);
};
