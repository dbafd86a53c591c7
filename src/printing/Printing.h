#pragma once

#include "ReportData.h"
#include "ReportTemplate.h"
#include "Result.h"

#include <QString>

struct Globals;
class Session;

// The data side of printing: print settings, the paper-back commands, the datasets and
// variables of document, list and stocktake prints, and the template files in Print/.
// Showing and printing are in the report engine (PrintJobs.h).
namespace report {

// The message every failure while preparing or printing shows.
QString printer_failure_message();

// The print settings of the system parameters.
struct PrintSettings
{
    bool enabled = false;   // print_dyys "1": print with the report engine
    bool preview = false;   // print_dybgyl "1": show the preview instead of printing
    bool paperBack = false; // xs_print_tz "1": send the paper-back commands first
    QString port;           // print_dydk
    int paperBackLines = 0; // print_tzhs
    static PrintSettings from(const Globals &globals);
};

// The paper-back commands: ESC "@", `lines` times ESC "j" "2", then one blank, each line
// ending CR LF.
QByteArray paper_back_commands(int lines);
// Writes them to the port (a device such as /dev/usb/lp0, or any file; appended, no shell).
// The failure carries the port's name and the system's text.
Status write_paper_back(const QString &port, int lines);

enum class DocumentSide
{
    Sales,
    Purchase
};

// The kind name printed on a document (by the first two letters of its number); the finance
// print of a sales document has its own names. Purchase documents have no finance print.
QString document_kind_name(const QString &number, DocumentSide side, bool finance);

// The variables of a document print, from its header or from the settlement dialog that is
// about to write it.
struct DocumentVariables
{
    QString kindName;                    // zv_codename: "销售单"
    QString party;                       // zv_khmc: customer or supplier
    QString phone;                       // zv_lxdh
    QString contact;                     // zv_lxr
    QString date;                        // zv_date: "yyyy.MM.dd"
    QString time;                        // zv_time: "H:mm:ss"
    QString number;                      // zv_code
    QString fkfs, fplx, fhfs, dbfs, zdy; // zv_fkfs, zv_fplx, zv_fhfs, zv_dbfs, zv_zdy
    double freight = 0.0;                // zv_yf
    double discount = 0.0;               // zv_yh
    double total = 0.0;                  // zv_ssje, and in capitals zv_ssje_dx
    double paid = 0.0;                   // zv_bcsk
};

// Sets a document print's variables and the shop's details (zv_title, zv_gsdz, zv_gsdh,
// zv_gscz, zv_sj, zv_zjxx, zv_zycp, zv_bank1, zv_bank2).
void set_document_variables(Input &in, const Globals &globals, const DocumentVariables &values);

// The datasets and variables of a document print: FR_DataSet (the lines: as billed, or for the
// finance print at the actual sales prices) and the document variables of the header and the
// shop's details.
Result<Input> document_print_input(const Session &session, DocumentSide side, const QString &number,
                                   bool finance);

// A list print: the rows as FR_DataSet_qd (record windows — customers, suppliers, staff, part
// attributes — print theirs as FR_DataSet), the shop's name, the list title and the time.
Input list_print_input(const Session &session, Dataset rows, const QString &listTitle,
                       const QString &datasetName = QStringLiteral("FR_DataSet_qd"));

// A stocktake print: its lines as FR_DataSet and the stocktake variables.
Result<Input> stocktake_print_input(const Session &session, const QString &number);

// The file of a template: Print/<name>.json in the working folder.
QString template_path(const Session &session, const QString &name);
// Loads a template; a missing file gives an empty template (an empty report), a damaged one
// fails with the reason.
Result<Template> load_print_template(const Session &session, const QString &name);

// Copies every shipped template (":/templates/*.json") into `printFolder` unless a file of that
// name is already there. Returns how many were copied.
Result<int> install_shipped_templates(const QString &printFolder);

} // namespace report
