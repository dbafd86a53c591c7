#include "SchemaTables.h"

namespace schema::tables {
namespace {

// One row per document being edited: who holds it (the running program by its token, the user
// and the computer's address for the notice) and when the hold was last claimed, in whole
// seconds since 1970 by the database's clock, so that every client measures a lock's age the
// same way. The unique key is what keeps two clients from both holding a document.
Table documentLocks()
{
    Table t(QStringLiteral("TempTable"));
    t.id()
        .text(QStringLiteral("zvcode"), 50)
        .text(QStringLiteral("myip"), 50)
        .text(QStringLiteral("token"), 64)
        .integer(QStringLiteral("claimed"))
        .audit()
        .unique({QStringLiteral("zvcode"), QStringLiteral("oper_zv")});
    return t;
}

// Every amount booked on a money account: the account (its dictionary row and its name at the
// time), the signed amount, the balance it left, and what booked it. The opening balance plus
// the sum of an account's amounts is always its book balance.
Table moneyJournal()
{
    Table t(QStringLiteral("MoneyJournal"));
    t.id()
        .integer(QStringLiteral("zh_id"))
        .text(QStringLiteral("mc"), 50)
        .real(QStringLiteral("je"))
        .real(QStringLiteral("zmje"))
        .text(QStringLiteral("bz"), 200)
        .dateTime(QStringLiteral("oper_time"), true)
        .audit()
        .index({QStringLiteral("zh_id")})
        .index({QStringLiteral("oper_zv"), QStringLiteral("mc")});
    return t;
}

// The change counter of the stock's searchable texts: `n` grows by one with every statement
// (PostgreSQL) or row (SQLite) that inserts, deletes or changes what a stock search looks at;
// `epoch` changes when the whole table was emptied at once. One row.
Table stockSearchSeq()
{
    Table t(QStringLiteral("StockSearchSeq"));
    t.integer(QStringLiteral("n"), 0).integer(QStringLiteral("epoch"), 0);
    return t;
}

// For every stock row ever written, the counter value of its last change and whether it is
// gone. A client that keeps the searchable texts in memory reads only what changed since it
// last looked. Kept by triggers on Stock.
Table stockSearchLog()
{
    Table t(QStringLiteral("StockSearchLog"));
    t.integer(QStringLiteral("kc_id"))
        .integer(QStringLiteral("ssq"), 0)
        .bit(QStringLiteral("gone"))
        .unique({QStringLiteral("kc_id")})
        .index({QStringLiteral("ssq")});
    return t;
}

} // namespace

QList<Table> internal()
{
    return {documentLocks(), moneyJournal(), stockSearchSeq(), stockSearchLog()};
}

} // namespace schema::tables
