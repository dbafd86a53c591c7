#pragma once

#include "Documents.h"
#include "Result.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <utility>

struct Globals;

// Importing the lines of a settled source document into the document a window holds: a purchase
// order into a receipt or transfer in, a quotation into a sale, pre-sale or transfer out. The
// whole source ("整单转入") or chosen quantities of its lines ("部分转入"). Each source line
// remembers how much of it was imported (`sl_r`; `sl_w` = `sl` − `sl_r` is what remains), and
// the source header whether it is untouched ("0"), partly ("1") or wholly ("2") imported.
// Only what remains above zero (in cents) is listed and copied: a source line edited below what
// was already imported has nothing left.

// What differs between the sources: tables and columns are program constants.
struct LineImportSource
{
    DocumentKind kind;   // the source's kind (its number prefix)
    QString sourceName;  // "订货单" / "报价单", for the messages
    QString linkColumn;  // the header and line column naming the other document: "zvcode_dh"
    QString stateColumn; // the header's import state: "dh_bs" / "bj_bs"
    // The header columns the target takes from the source: party, its initials, contact, phone,
    // payment method and invoice type.
    QStringList headerColumns;
    // The party, phone and contact columns of the header, in that order.
    QString partyColumn, phoneColumn, contactColumn;
    // The line columns copied as they are; `sl` is the imported quantity, and each of
    // `quantityCopies` (the sale's `sl_th`) gets it too.
    QString lineColumns;
    QStringList quantityCopies;
};

const LineImportSource &purchase_order_source();
const LineImportSource &quotation_source();

// A source line as the partial-import dialog lists it.
struct ImportLine
{
    qint64 id = 0;
    QString pjbm, pjmc, cx, cd, dw, ck, hw, pjgg, pjbz;
    double sl = 0.0, sl_r = 0.0, sl_w = 0.0;
    double price = 0.0; // the order's cost price, the quotation's selling price
};

// The lines of source `number` in id order: those with something left to import, or all.
Result<QList<ImportLine>> import_lines(const QSqlDatabase &db, const Globals &globals,
                                       const LineImportSource &source, const QString &number,
                                       bool all);

struct ImportOutcome
{
    enum class Kind
    {
        Imported,      // lines appended to the target, both headers written
        LockRefused,   // another client holds the source: `notice` says who; nothing written
        OverRemaining, // a quantity exceeds what remains (read again under the source's lock)
    };
    Kind kind = Kind::Imported;
    QString notice;         // the lock notice
    qint64 lineId = 0;      // OverRemaining: the first line too large
    double remaining = 0.0; // OverRemaining: its `sl_w` now
    DocumentParty party;    // Imported: the source's party, telephone and contact
    int lines = 0;          // Imported: target lines added
    QString state;          // Imported: the source's import state now
};

// "整单转入" of source `number` into `target`: claims the source's lock, then in one transaction
// (after checking that this program still holds the target's lock, and that the source is still
// settled and not wholly imported) appends a target line (with the target's number and the link
// to the source) for every source line with something left, of that quantity; marks every
// source line wholly imported; gives the target the link and the source's party, payment method
// and invoice type (a target not yet settled becomes "1"); sets the source's link and state "2".
// The source's lock is released on every way out.
Result<ImportOutcome> import_whole(const QSqlDatabase &db, const Globals &globals,
                                   const LineImportSource &source, const QString &target,
                                   const QString &number);

// "部分转入": the same for the quantities chosen per source line (line id → quantity, each ≥ 0;
// lines not named or with 0 import nothing). Under the source's lock each line's remaining
// quantity is read again; a quantity above it is refused (OverRemaining) and nothing is written.
// The source becomes "2" when nothing is left on any line, else "1"; the target's state column
// too.
Result<ImportOutcome> import_partial(const QSqlDatabase &db, const Globals &globals,
                                     const LineImportSource &source, const QString &target,
                                     const QString &number,
                                     const QList<std::pair<qint64, double>> &quantities);

namespace importnotice {
QString overRemaining(); // "本次转入数量不能大于未转数量！"
// "本次转入数量全部为零，不能转入<target>！"
QString nothingChosen(const QString &target);
// "您确定要将配件转入<target>吗？"
QString confirmPartial(const QString &target);
} // namespace importnotice
