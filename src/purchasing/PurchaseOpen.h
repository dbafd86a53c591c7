#pragma once

#include "CounterSearches.h"
#include "Documents.h"

#include <QDate>
#include <QString>

#include <optional>

struct Globals;

// The lists of the purchase windows' open dialog: saved documents to open again, and settled
// purchase orders to import lines from.

// The search boxes of a page: supplier (its name or initials contain the text), number (contains
// it) and the two dates: both given, between them; only the first, that day; only the second,
// up to it.
struct OpenSearch
{
    QString supplier;
    QString number;
    std::optional<QDate> from, to;
};

// "修改旧单": the shop's documents of `kind` in one of the states `states` ("1" 未结算, "2"
// 未审核, "3" and "4" 己结算) that the user may see (OwnDocsFilter), newest first; columns id,
// zvdate, zvcode, gysmc, zdy, kd_bs.
SqlStatement purchase_documents_to_open(Engine engine, const Globals &globals, DocumentKind kind,
                                        const QStringList &states, const OpenSearch &search);

// "订单转入": the shop's settled purchase orders ("3", "4") not yet wholly transferred (`dh_bs`
// "0" or "1") that the user may see, newest first; columns id, dh_bs, zvdate, zvcode, gysmc,
// zdy.
SqlStatement purchase_orders_to_import(Engine engine, const Globals &globals,
                                       const OpenSearch &search);
