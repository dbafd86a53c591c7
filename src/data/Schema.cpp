/*
 * Assembles the table groups and the views into one description, built on the first current() call
 * and shared from then on.
 */
#include "Schema.h"
#include "SchemaTables.h"

namespace schema {
namespace {

Database build()
{
    Database d;
    d.version = 8;
    d.tables = tables::system() + tables::stock() + tables::sales() + tables::accounts() +
               tables::internal();
    d.views = tables::views();
    return d;
}

} // namespace

const Database &current()
{
    static const Database d = build();
    return d;
}

} // namespace schema
