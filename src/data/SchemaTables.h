#pragma once

#include "SchemaDef.h"

// The tables of an account-set database, by area. Schema.cpp puts them together.
namespace schema::tables {

QList<Table> system();    // users, registry, parameters, company, dictionary, customers, staff, parts
QList<Table> stock();     // stock, purchase documents, stocktakes, stock journals
QList<Table> sales();     // sales documents, urgent parts
QList<Table> accounts();  // collections, payments, income and expense, transfers, SMS, memo book
QList<Table> internal();  // the program's own bookkeeping: document locks, money-account journal
QList<View> views();

} // namespace schema::tables
