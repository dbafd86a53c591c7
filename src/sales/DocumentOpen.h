#pragma once

#include "CounterSearches.h"
#include "Documents.h"
#include "LineImport.h"

#include <QDate>
#include <QString>

#include <optional>

struct Globals;

// The lists of the document windows' open dialogs: saved documents to open again, and settled
// purchase orders or quotations to import lines from.

// The search boxes of a page: party (its name or initials contain the text), number (contains
// it) and the two dates: both given, between them; only the first, that day; only the second,
// up to it.
struct OpenSearch
{
    QString party;
    QString number;
    std::optional<QDate> from, to;
};

// "修改旧单": the shop's documents of `kind` in one of the states `states` ("1" 未结算, "2"
// 未审核, "3" and "4" 己结算) that the user may see (OwnDocsFilter), newest first; columns id,
// zvdate, zvcode, the party column (gysmc or khmc), zdy, kd_bs. A stocktake names no party: its
// remark bz takes the party's place, in the columns and in the search (contains).
SqlStatement documents_to_open(Engine engine, const Globals &globals, DocumentKind kind,
                               const QStringList &states, const OpenSearch &search);

// "订单转入" / "报价转入": the shop's settled sources ("3", "4") not yet wholly imported (state
// "0" or "1", a missing state counting as "0") that the user may see, newest first; columns id,
// the state column (dh_bs or bj_bs), zvdate, zvcode, the party column, zdy.
SqlStatement sources_to_import(Engine engine, const Globals &globals,
                               const LineImportSource &source, const OpenSearch &search);
