#pragma once

#include "Result.h"

#include <QSqlDatabase>
#include <QStringList>

struct Globals;

// A staff record as the staff dialog edits it. Percentages are as typed (50 = 50 %); the
// billing password is what was typed, never the stored hash.
struct StaffRecord
{
    int id = 0; // 0 = a new record
    QString ygbh, ygxm, xb, csrq, jg, xzz, sfzh, zw, ssbm, email, qq, sj, lxdh, rzsj, bz;
    double dx = 0.0;
    double jt = 0.0;
    bool biller = false;   // kdy_bs
    bool salesman = false; // ywy_bs
    bool cashier = false;  // cny_bs
    bool valid = true;     // yxx_bs
    // Typed billing password; when modifying a biller, empty keeps the stored hash.
    QString password;
    QString highBase; // price column code or empty (g_dj)
    double highPercent = 0.0;
    QString lowBase; // d_dj
    double lowPercent = 0.0;
    QStringList visiblePrices; // price column codes the person may see (jgqx)
};

// Which dialog field a refused save concerns.
enum class StaffField
{
    none,
    name,
    visiblePrices,
    highPercent,
    lowPercent,
};

struct StaffCheck
{
    QString message; // empty: the record may be saved
    StaffField field = StaffField::none;
};

// The base price columns of the price rules, in list order, and their names.
const QStringList &staff_price_codes();
QString staff_price_name(const QString &code);
QString staff_price_code(const QString &name);

// The price rights text: the codes among `visible` in the fixed order, comma-separated.
QString staff_price_rights(const QStringList &visible);

// The checks of "保存(F1)" in their order.
StaffCheck staff_check(const StaffRecord &record);

// Saves the record of the shop (insert when id is 0, else update) and returns its id. The
// billing password is stored only as a hash: empty for non-billers, the stored hash when a
// biller's field is left empty while modifying.
Result<int> staff_save(const QSqlDatabase &db, const Globals &globals, const StaffRecord &record);

// The shop's record `id` as the dialog shows it (password empty, percentages × 100).
Result<StaffRecord> staff_load(const QSqlDatabase &db, const Globals &globals, int id);

// Deletes the shop's record `id`.
Status staff_delete(const QSqlDatabase &db, const Globals &globals, int id);
