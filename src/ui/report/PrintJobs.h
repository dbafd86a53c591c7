#pragma once

#include "Printing.h"

class FooterGrid;
class QWidget;
class Session;

// The print buttons' procedures: print a business document or a list with its template,
// straight to the printer or into the preview, as the print settings say.
namespace report {

enum class PrintOutcome
{
    Nothing,   // printing is off, no document is current, or the list is empty or closed
    Printed,   // sent to the printer
    Previewed, // the preview window is open
    Failed,    // the failure was shown
};

// A business document by number (the document print, or the finance print with the actual
// sales prices), with the paper-back commands first when they are set up. Template "xsd" for
// sales documents and "rkd" for purchase documents unless another is given.
PrintOutcome print_document(Session &session, DocumentSide side, const QString &number,
                            bool finance, QWidget *parent = nullptr,
                            const QString &templateName = QString());

// A stocktake's lines with the stocktake template "pdd" and the stocktake's own variables, with
// the paper-back commands first when they are set up.
PrintOutcome print_stocktake(Session &session, const QString &number, QWidget *parent = nullptr);

// The rows of a list window's grid (every field, the visible columns with their titles, widths
// and formats) with a list template.
PrintOutcome print_list(Session &session, const QString &templateName, const FooterGrid &grid,
                        const QString &listTitle, QWidget *parent = nullptr,
                        const QString &datasetName = QStringLiteral("FR_DataSet_qd"));

// Steps shared by every print: load the template, then print directly or open the preview
// (nothing when printing is off). Failures show the printer message.
PrintOutcome print_report(Session &session, const QString &templateName, const Input &input,
                          QWidget *parent = nullptr);

// The rows of a grid as a dataset (named FR_DataSet_qd).
Dataset grid_dataset(const FooterGrid &grid);

} // namespace report
