#pragma once

#include "SchemaDef.h"

// The tables of an account-set database, by area. Schema.cpp puts them together.
namespace schema::tables {

QList<Table> system(); // users, registry, parameters, company, dictionary, customers, staff, parts
QList<Table> stock();  // stock, purchase documents, stocktakes, stock journals
QList<Table> sales();  // sales documents, urgent parts
QList<Table> accounts(); // collections, payments, income and expense, transfers, SMS, memo book
QList<Table> internal(); // the program's own bookkeeping: document locks, money-account journal,
                         // change log of the stock's searchable texts
QList<View> views();

// Shared by the areas above.

// The columns that describe a part wherever a row stands for one (stock rows, document lines,
// journals): code, name with its pinyin and Wubi initials, category, brand, model with its
// initials, origin, unit, warehouse, shelf, OEM code, interchangeable number, size (规格),
// models it also fits, barcode and remark. All text.
Table &partAttributes(Table &t);

// An arithmetic expression for a computed column in which every column name counts as 0 while
// it is NULL, so that an empty operand never empties the result: "sl * jhdj" becomes
// "COALESCE(sl,0) * COALESCE(jhdj,0)". Only column names, numbers, + - * and parentheses.
QString arithmetic(const QString &expression);

// Computed amounts quantity × price, one per price column, named after it: jhdj gives jhje,
// xsdj gives xsje, kddj gives kdje.
Table &amounts(Table &t, const QString &quantity, const QStringList &priceColumns);

// The archive copy of a document table: the same columns in the same order, all plain (the id
// and the computed values too), so that a whole row copies across unchanged.
Table archive(const QString &name, const Table &working);

// The columns of the stock index that holds everything the stock lists count and sum (shop,
// kind of row, quantities, cost amount).
QStringList stockTotalsIndex();

// The index of a document table by shop and party name with the name's initials, in which the
// lists match a typed name once per distinct name (shop, name, name_jm, name_wbjm).
QStringList partyNamesIndex(const QString &nameColumn);

// The table of that name in a list (the first one; asserts that there is one).
const Table &named(const QList<Table> &tables, const QString &name);

} // namespace schema::tables
