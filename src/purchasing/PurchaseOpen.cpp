/*
 * Builds the SELECT statements behind the open dialog's lists without running them. Both public
 * functions choose the columns, the number prefix and a condition on the document's state, and
 * leave the rest to one shared builder. That builder collects conditions and bound values side by
 * side, so each value must be added in the order its placeholder appears.
 */
#include "PurchaseOpen.h"

#include "Dialect.h"
#include "Globals.h"

namespace {

// The shop, the user's own documents where that applies, the number prefix and the boxes.
SqlStatement listOf(Engine engine, const Globals &g, const QString &columns, const QString &prefix,
                    const QString &state, const QVariantList &stateValues, const OpenSearch &search)
{
    QStringList where{QStringLiteral("oper_zv = ?"), dialect::containsLiteral(engine, "zvcode"),
                      state};
    QVariantList values{g.ShopCode, prefix};
    values += stateValues;
    if (const QString own = g.ownDocsCondition(); !own.isEmpty()) {
        where << own;
        values += g.ownDocsValues();
    }
    // The three name columns are alternatives, each binding the text once. The brackets keep the
    // ORs together, since AND binds tighter and a match on a later column would otherwise escape
    // the shop condition.
    if (const QString t = search.supplier.trimmed(); !t.isEmpty()) {
        QStringList any;
        for (const char *column : {"gysmc", "gysmc_jm", "gysmc_wbjm"}) {
            any << dialect::likeCondition(engine, QString::fromLatin1(column));
            values << dialect::containsPattern(t);
        }
        where << u'(' + any.join(QStringLiteral(" OR ")) + u')';
    }
    if (const QString t = search.number.trimmed(); !t.isEmpty()) {
        where << dialect::likeCondition(engine, QStringLiteral("zvcode"));
        values << dialect::containsPattern(t);
    }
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
    // Descending ids put the newest document first.
    return {QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM Storage WHERE ") +
                where.join(QStringLiteral(" AND ")) + QStringLiteral(" ORDER BY id DESC"),
            values};
}

} // namespace

SqlStatement purchase_documents_to_open(Engine engine, const Globals &g, DocumentKind kind,
                                        const QStringList &states, const OpenSearch &search)
{
    // One placeholder per state: "1" and "2" give kd_bs IN (?, ?) with two values.
    QStringList marks;
    QVariantList values;
    for (const QString &state : states) {
        marks << QStringLiteral("?");
        values << state;
    }
    // An empty IN () is not valid in every SQL dialect, so a condition that is false for each row
    // stands in, with no values to bind.
    if (marks.isEmpty()) // nothing chosen lists nothing
        return listOf(engine, g, QStringLiteral("id, zvdate, zvcode, gysmc, zdy, kd_bs"),
                      document_kind(kind).prefix, QStringLiteral("1 = 0"), {}, search);
    return listOf(engine, g, QStringLiteral("id, zvdate, zvcode, gysmc, zdy, kd_bs"),
                  document_kind(kind).prefix,
                  QStringLiteral("kd_bs IN (") + marks.join(QStringLiteral(", ")) + u')', values,
                  search);
}

SqlStatement purchase_orders_to_import(Engine engine, const Globals &g, const OpenSearch &search)
{
    // A NULL dh_bs counts as '0'. Without COALESCE in the condition, NULL <> '2' would not be true
    // and such orders would be missing from the list.
    return listOf(engine, g,
                  QStringLiteral("id, COALESCE(dh_bs, '0') AS dh_bs, zvdate, zvcode, "
                                 "gysmc, zdy"),
                  document_kind(DocumentKind::PurchaseOrder).prefix,
                  QStringLiteral("kd_bs IN ('3', '4') AND COALESCE(dh_bs, '0') <> '2'"), {},
                  search);
}
