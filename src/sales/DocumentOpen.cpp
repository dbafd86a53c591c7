/*
 * Builds the statements for the lists in the open and import dialogs; nothing is run here.
 * documents_to_open and sources_to_import each choose the columns and the state condition, and
 * listOf adds the shop, the user's own-documents rule, the number prefix and the search boxes.
 * Conditions and values are collected side by side, and the marks are positional, so a new
 * condition must add its values at the same point.
 */
#include "DocumentOpen.h"

#include "Dialect.h"
#include "Globals.h"

namespace {

// The shop, the user's own documents where that applies, the number prefix and the boxes.
SqlStatement listOf(Engine engine, const Globals &g, const DocumentKindInfo &kind,
                    const QString &columns, const QString &state, const QVariantList &stateValues,
                    const OpenSearch &search)
{
    QStringList where{QStringLiteral("oper_zv = ?"), dialect::containsLiteral(engine, "zvcode"),
                      state};
    QVariantList values{g.ShopCode, kind.prefix};
    // The state condition stands third in the list above, so its values must follow the shop and
    // the prefix and come before those of the later conditions.
    values += stateValues;
    if (const QString own = g.ownDocsCondition(); !own.isEmpty()) {
        where << own;
        values += g.ownDocsValues();
    }
    if (const QString t = search.party.trimmed(); !t.isEmpty() && kind.partyColumn.isEmpty()) {
        // A stocktake names no party: the box holds a word of its remark.
        where << dialect::likeCondition(engine, QStringLiteral("bz"));
        values << dialect::containsPattern(t);
    } else if (!t.isEmpty()) {
        QStringList any;
        // The suffixes turn the party column into three: khmc becomes khmc, khmc_jm and khmc_wbjm,
        // each with its own mark and pattern.
        for (const QString &suffix : {QString(), QStringLiteral("_jm"), QStringLiteral("_wbjm")}) {
            any << dialect::likeCondition(engine, kind.partyColumn + suffix);
            values << dialect::containsPattern(t);
        }
        where << u'(' + any.join(QStringLiteral(" OR ")) + u')';
    }
    if (const QString t = search.number.trimmed(); !t.isEmpty()) {
        where << dialect::likeCondition(engine, QStringLiteral("zvcode"));
        values << dialect::containsPattern(t);
    }
    // BETWEEN includes both end days, and a first date later than the second lists nothing.
    if (search.from && search.to) {
        where << QStringLiteral("zvdate BETWEEN ? AND ?");
        values << dialect::dateText(*search.from) << dialect::dateText(*search.to);
    } else if (search.from) {
        where << QStringLiteral("zvdate = ?");
        values << dialect::dateText(*search.from);
    } else if (search.to) {
        where << QStringLiteral("zvdate <= ?");
        values << dialect::dateText(*search.to);
    }
    return {QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + kind.headerTable +
                QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")) +
                QStringLiteral(" ORDER BY id DESC"),
            values};
}

} // namespace

SqlStatement documents_to_open(Engine engine, const Globals &g, DocumentKind kind,
                               const QStringList &states, const OpenSearch &search)
{
    const DocumentKindInfo &info = document_kind(kind);
    // The remark takes the party column's place, so the list has six columns in the same order for
    // each kind.
    const QString columns = QStringLiteral("id, zvdate, zvcode, ") +
                            (info.partyColumn.isEmpty() ? QStringLiteral("bz") : info.partyColumn) +
                            QStringLiteral(", zdy, kd_bs");
    QStringList marks;
    QVariantList values;
    // One mark is made per state: "3" and "4" give "kd_bs IN (?, ?)". An empty IN list is not
    // valid standard SQL, hence the separate case below.
    for (const QString &state : states) {
        marks << QStringLiteral("?");
        values << state;
    }
    if (marks.isEmpty()) // nothing chosen lists nothing
        return listOf(engine, g, info, columns, QStringLiteral("1 = 0"), {}, search);
    return listOf(engine, g, info, columns,
                  QStringLiteral("kd_bs IN (") + marks.join(QStringLiteral(", ")) + u')', values,
                  search);
}

SqlStatement sources_to_import(Engine engine, const Globals &g, const LineImportSource &source,
                               const OpenSearch &search)
{
    const DocumentKindInfo &info = document_kind(source.kind);
    // In SQL a comparison of NULL with '2' is not true, so without COALESCE a source whose state
    // was never written would be missing from the list.
    const QString state =
        QStringLiteral("COALESCE(") + source.stateColumn + QStringLiteral(", '0')");
    // The computed state is given its column's own name again, so the result can be read by that
    // name. The party column goes in unchecked, so the source's kind must have one.
    return listOf(
        engine, g, info,
        QStringLiteral("id, ") + state + QStringLiteral(" AS ") + source.stateColumn +
            QStringLiteral(", zvdate, zvcode, ") + info.partyColumn + QStringLiteral(", zdy"),
        QStringLiteral("kd_bs IN ('3', '4') AND ") + state + QStringLiteral(" <> '2'"), {}, search);
}
