#pragma once

#include "Dialect.h"
#include "PartSearch.h"
#include "Result.h"
#include "SalesLines.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

#include <optional>

struct BillingClerk;
struct Globals;

// The rules of the line dialogs of sales-side documents that are not the document model's: the
// stock row a line comes from, the price and quantity tests of a new or changed line, the urgent
// part with its fetch record, reservations, and the searches of the look-up dialogs.

// A stock row as the line dialogs read it.
struct LineStock
{
    qint64 id = 0;
    QString pjbm, pjmc, pjmc_jm, pjmc_wbjm, ycbm, tyjh, pjfl, cx, tycx, cd, dw, ck, hw, pjgg, txm,
        cxpp, pjbz;
    double sl = 0.0;
    double jhdj = 0.0, xsdj = 0.0, pfdj = 0.0, dbdj = 0.0, ycdj = 0.0, wbdj = 0.0;

    // The value of a price column by its name ("jhdj", "xsdj", "pfdj", "dbdj", "ycdj", "wbdj");
    // nothing for any other name.
    std::optional<double> price(const QString &column) const;
};

// The shop's stock row `id`; nothing when it no longer exists.
Result<std::optional<LineStock>> line_stock_load(const QSqlDatabase &db, const Globals &globals,
                                                 qint64 id);

// What a clerk types for a line in the add, edit and urgent dialogs.
struct LineEntry
{
    QString pjbm, pjmc, cx, cd, dw, pjgg, pjbz;
    double sl = 0.0;
    double xsdj = 0.0; // unit price
    double kddj = 0.0; // billing price
};

// What the add dialogs start with for a stock row: its part values, quantity `sl`, price `price`
// as unit and billing price.
LineEntry line_entry_from_stock(const LineStock &stock, double sl, double price);
// What the edit dialogs start with for a line.
LineEntry line_entry_of(const SalesLine &line);
// The entered part values, quantity and prices written into `line`.
void line_take_entry(SalesLine &line, const LineEntry &entry);

// The line the add dialog writes: the entered part values, quantity and prices, and the stock
// row's id, codes, category, models, warehouse, location, barcode, brand and cost.
SalesLine sales_line_from_stock(const LineStock &stock, const LineEntry &entry);

// A line of a document as the edit dialog reads it, with what it already took out of stock.
struct LoadedLine
{
    SalesLine line;
    bool posted = false; // `kd_bs` "1"
    double issued = 0.0; // what it took out of its stock row (0 unless posted)
};
// Line `id` of document `number`; nothing when it no longer exists.
Result<std::optional<LoadedLine>> line_load(const QSqlDatabase &db, const Globals &globals,
                                            const QString &number, qint64 id);

// --- the price and quantity tests --------------------------------------------------------

// What a line is tested against: the system parameters cksl and ckcb and the clerk's price limits.
struct LinePriceRules
{
    bool quantityLimited = false; // cksl "1": no more than the stock row holds
    bool costLimited = false;     // ckcb "1": not below the cost price
    // Highest price: the stock row's `high_col` × (1 + high_fd), when high_rule is "G".
    QString high_rule, high_col;
    double high_fd = 0.0;
    // Lowest price: the stock row's `low_col` × (1 + low_fd), when low_rule is "D".
    QString low_rule, low_col;
    double low_fd = 0.0;

    static LinePriceRules from(const Globals &globals, const BillingClerk &clerk);
};

// Why a line is refused, in the order the tests run.
enum class LineRefusal
{
    None,
    QuantityAboveStock,
    BelowCost,
    AboveHighest,
    BelowLowest,
};

// Runs the tests in order and returns the first that refuses. `alreadyIssued` is what the line
// being changed took out of the stock row when it was posted: it counts as available again. A price
// equal to a limit passes. A limit naming a column that is not a price column of the stock row is
// not applied.
LineRefusal line_price_check(const LinePriceRules &rules, const LineStock &stock, double sl,
                             double xsdj, double alreadyIssued = 0.0);
// The notice of a refusal ("" for None).
QString line_refusal_message(LineRefusal refusal);
// The same refusals of a sales return line (no quantity test runs on returns):
// "【退货单价】低于【成本单价】不能退货！" and the clerk's limits for the return price.
QString return_refusal_message(LineRefusal refusal);
// "退货时【数量】只能为负数！"
QString return_positive_quantity();
// The disposal of a return line by `th_bs`: "退回库存", "退回供应商/三包(不归库)",
// "坏件(不归库)", "残次(不归库)".
QString sales_disposal_name(const QString &th_bs);
// Whether the refusal is about the quantity (the focus goes there) rather than the price.
bool line_refusal_on_quantity(LineRefusal refusal);

// The add dialog asks what to do with a quantity above stock when system parameter cksl is "0".
bool line_asks_shortfall(const Globals &globals, const LineStock &stock, double sl);
// "销售数量大于库存数量，请选择你需要的操作！" CR CR CR "是－出库并走急件  否－只出库 取消－不出库"
QString line_shortfall_question();

// How a quantity above stock splits into what stock gives and what is fetched as an urgent part.
// Stock that is already at or below zero gives nothing (a line of zero or negative pieces would
// put parts back into stock when posted).
struct ShortfallSplit
{
    double fromStock = 0.0;
    double urgent = 0.0;
};
ShortfallSplit line_shortfall_split(double stockQuantity, double requested);

// --- urgent parts ---------------------------------------------------------------------------

// The warehouse and location of urgent lines.
QString urgent_warehouse(); // "急件库"
QString urgent_location();  // "*JJ*"

// A part fetched from outside while it is sold.
struct UrgentPart
{
    LineEntry entry;   // what is sold
    double rksl = 0.0; // fetched quantity
    double jhdj = 0.0; // fetch price
    QString nhr, fkfs, nhrq, szzh, gysmc;
};

enum class UrgentRefusal
{
    None,
    NoName,           // "【配件名称】不能为空！"
    FetchedBelowSold, // "【销售数量】大于【拿货数量】不能销售！"
};
UrgentRefusal urgent_part_check(const UrgentPart &part);
QString urgent_refusal_message(UrgentRefusal refusal);

// Writes an urgent part into document `number` in one transaction: first `inStock` when given
// (the part of the quantity that stock gives), then the urgent line (no stock row, warehouse
// "急件库", location "*JJ*", cost = the fetch price), then its fetch record in UrgentFiles.
// Returns the urgent line's id.
Result<qint64> urgent_part_save(const QSqlDatabase &db, const Globals &globals,
                                const QString &number, const UrgentPart &part,
                                const std::optional<SalesLine> &inStock = std::nullopt);

// --- reservations ---------------------------------------------------------------------------

// A part reserved for a customer, waiting for the purchase side to order it.
struct Reservation
{
    QString pjbm, pjmc, cxpp, cx, cd, dw, pjfl, pjgg, pjbz;
    QString yd_rq; // yyyy-MM-dd
    double sl = 1.0;
    double jhdj = 0.0, xsdj = 0.0, pfdj = 0.0;
};

// The start values of a reservation of a stock row: its part values and prices, quantity 1.
Reservation reservation_from_stock(const LineStock &stock);
// The same from the values a window hands over by column name (as the stock query does).
Reservation reservation_from_values(const QVariantMap &values);

enum class ReservationRefusal
{
    None,
    QuantityNotPositive, // "【预订数量】应大于零！"
    NoName,              // "【配件名称】不能为空！"
};
ReservationRefusal reservation_check(const Reservation &reservation);
QString reservation_refusal_message(ReservationRefusal refusal);

// Inserts the reservation row (no document number, not yet ordered); the name's initials are
// taken from the name. Returns its id.
Result<qint64> reservation_add(const QSqlDatabase &db, const Globals &globals,
                               const Reservation &reservation);

// --- look-ups -------------------------------------------------------------------------------

// The stock rows of the shop holding the same part (code, name and model) in other warehouses.
SqlCondition other_warehouses_condition(const Globals &globals, const LineStock &stock);

// The advanced search's boxes; blank ones do not restrict.
struct AdvancedSearch
{
    QString pjbm, pjmc, cx, cd, hw, ck, pjfl, tycx, pjgg, tyjh, ycbm, pjbz;
    // The stock choice: "2" rows with stock above 0, "3" rows at or below 0, anything else all.
    QString stock;
};
// The shop's stock rows where every non-blank box is contained in its column (the name in the
// name or its pinyin initials), ignoring the case of Latin letters, and of the stock choice.
SqlCondition advanced_search_condition(const Globals &globals, Engine engine,
                                       const AdvancedSearch &search);

// The distinct part names of the shop's stock rows that the part-name search finds for `text`
// (by system parameter s_pjmc), in name order; at most `limit`.
Result<QStringList> stock_part_names(const QSqlDatabase &db, const Globals &globals,
                                     const QString &text, int limit = 50);

// The three choices of the advanced search kept in the system parameters: the key field
// (ck_bm_mc "0" part code, "1" part name), the stock choice (ck_kc_bs "1", "2", "3") and the
// mode (ck_cx_bs "a", "b", "c"). Writes one of them into the shop's newest parameter row; any
// other column or value is refused.
Status advanced_search_store_choice(const QSqlDatabase &db, const Globals &globals,
                                    const QString &column, const QString &value);
