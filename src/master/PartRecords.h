#pragma once

#include "Result.h"

#include <QSqlDatabase>
#include <QStringList>

struct Globals;

// Inserts a row of the shop (oper_zv added) into `table`, the columns with their values in the
// same order, and returns its id. Table and columns come from the program.
Result<int> record_insert(const QSqlDatabase &db, const Globals &globals, const QString &table,
                          const QStringList &columns, QVariantList values);
// Updates the columns of the shop's row `id` of `table` where `extraCondition` (written by the
// program, may be empty) also holds; fails with `goneMessage` when no such row exists.
Status record_update(const QSqlDatabase &db, const Globals &globals, const QString &table,
                     const QStringList &columns, QVariantList values, int id,
                     const QString &extraCondition, const QString &goneMessage);

// A row of the part-attribute catalogue as its dialog edits it.
struct PartAttributes
{
    int id = 0; // 0 = a new row
    QString pjbm, pjmc, pjmc_jm, pjfl, cxpp, cx, cd, dw, ycbm, tyjh, pjgg, tycx, txm, pjbz;
    double jhdj = 0.0;  // reference purchase price
    double xsdj = 0.0;  // reference sales price
    double jhdj1 = 0.0; // highest purchase price
    double xsdj1 = 0.0; // lowest sales price
};

// Saves the shop's attribute row (insert when id is 0, else update) and returns its id. The
// Wubi initials of the name and the pinyin initials of the vehicle model are computed here.
Result<int> part_attributes_save(const QSqlDatabase &db, const Globals &globals,
                                 const PartAttributes &row);
Result<PartAttributes> part_attributes_load(const QSqlDatabase &db, const Globals &globals, int id);
Status part_attributes_delete(const QSqlDatabase &db, const Globals &globals, int id);

// A standard part name.
struct PartName
{
    int id = 0;
    QString pjmc;
    QString pjmc_jm;
};

// Adds a standard name (its Wubi initials computed here) and returns its id.
Result<int> part_name_add(const QSqlDatabase &db, const Globals &globals, const QString &name,
                          const QString &initials);
// Changes the name `id`; id 0 means no row was chosen.
Status part_name_update(const QSqlDatabase &db, const Globals &globals, int id, const QString &name,
                        const QString &initials);
Status part_name_delete(const QSqlDatabase &db, const Globals &globals, int id);
// Every standard name, in entry order.
Result<QList<PartName>> part_names_all(const QSqlDatabase &db);
// The statement and values of the picker's list: the shop's names (id, pjmc, pjmc_jm) whose
// initials start with `prefix` (as typed, wildcards literal), ordered by initials then name.
QString part_names_prefix_statement();
QVariantList part_names_prefix_values(const Globals &globals, const QString &prefix);
// The rows of that statement.
Result<QList<PartName>> part_names_starting(const QSqlDatabase &db, const Globals &globals,
                                            const QString &prefix);
