/*
 * Stores the part-attribute catalogue and the list of standard part names, and supplies the insert
 * and update helpers that build SQL for a shop's row in a given table. The attribute functions
 * pass parallel column and value lists to those helpers, while the name functions write their own
 * statements. Saving either kind of record first computes the Wubi initials from the name, and a
 * failed lookup stops the save before anything is written. The two name lists run different
 * queries but share one reader, which relies on the column order id, pjmc, pjmc_jm.
 */
#include "PartRecords.h"

#include "Globals.h"
#include "Pinyin.h"
#include "Sql.h"
#include "Wubi.h"

namespace {

const QString kBlankName = QStringLiteral("【配件名称】不能为空！");
const QString kGone = QStringLiteral("该记录已被删除。");

// Must line up with the value list in part_attributes_save, 22 entries in both. pjmc_wbjm and
// cx_jm are derived there, not taken from the dialog. oper_zv is left out because the helpers
// handle it.
const QStringList &attributeColumns()
{
    static const QStringList columns{
        QStringLiteral("pjbm"),      QStringLiteral("pjmc"),  QStringLiteral("pjmc_jm"),
        QStringLiteral("pjmc_wbjm"), QStringLiteral("pjfl"),  QStringLiteral("cxpp"),
        QStringLiteral("cx"),        QStringLiteral("cx_jm"), QStringLiteral("cd"),
        QStringLiteral("dw"),        QStringLiteral("ycbm"),  QStringLiteral("tyjh"),
        QStringLiteral("pjgg"),      QStringLiteral("tycx"),  QStringLiteral("txm"),
        QStringLiteral("jhdj"),      QStringLiteral("xsdj"),  QStringLiteral("jhdj1"),
        QStringLiteral("xsdj1"),     QStringLiteral("pjbz"),  QStringLiteral("oper_no"),
        QStringLiteral("oper_name")};
    return columns;
}

} // namespace

Result<int> record_insert(const QSqlDatabase &db, const Globals &globals, const QString &table,
                          const QStringList &columns, QVariantList values)
{
    // The shop code is appended before the marks are counted, so it gets a placeholder too.
    // Columns a and b give "INSERT INTO T (a, b, oper_zv) VALUES (?, ?, ?) RETURNING id". `values`
    // is a copy, so the caller's list stays as it was.
    values << globals.ShopCode;
    QStringList marks;
    for (qsizetype i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    auto q = sql::exec(
        db,
        QStringLiteral("INSERT INTO %1 (%2, oper_zv) VALUES (%3) RETURNING id")
            .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
        values);
    if (!q)
        return Result<int>::failure(q.error());
    // The new id arrives as a result row of the INSERT itself, so no second query is needed.
    // Without such a row the save counts as failed.
    if (!q->next())
        return Result<int>::failure(QStringLiteral("保存失败：没有得到新记录的编号。"));
    return q->value(0).toInt();
}

Status record_update(const QSqlDatabase &db, const Globals &globals, const QString &table,
                     const QStringList &columns, QVariantList values, int id,
                     const QString &extraCondition, const QString &goneMessage)
{
    QStringList sets;
    for (const QString &c : columns)
        sets << c + QStringLiteral(" = ?");
    // Bound in the order of the placeholders: first the SET values, then id, then shop.
    values << id << globals.ShopCode;
    QString statement = QStringLiteral("UPDATE %1 SET %2 WHERE id = ? AND oper_zv = ?")
                            .arg(table, sets.join(QStringLiteral(", ")));
    // Joined to the statement as plain text with nothing bound for it, so it must not contain a
    // placeholder. With "bs = '1'" the clause ends in "AND oper_zv = ? AND bs = '1'".
    if (!extraCondition.isEmpty())
        statement += QStringLiteral(" AND ") + extraCondition;
    auto n = sql::affected(db, statement, values);
    if (!n)
        return Status::from(n);
    // An UPDATE that matches no row is not an SQL error, so the count has to be tested for the
    // caller to learn that the row is gone.
    if (*n == 0)
        return Status::failure(goneMessage);
    return {};
}

Result<int> part_attributes_save(const QSqlDatabase &db, const Globals &globals,
                                 const PartAttributes &r)
{
    // The trim serves only this test; the name is stored as it was entered.
    if (r.pjmc.trimmed().isEmpty())
        return Result<int>::failure(kBlankName);
    auto wubi = wubi_initials(db, r.pjmc);
    if (!wubi)
        return Result<int>::failure(wubi.error());
    const QVariantList values{r.pjbm,
                              r.pjmc,
                              r.pjmc_jm,
                              *wubi,
                              r.pjfl,
                              r.cxpp,
                              r.cx,
                              pinyin_initials(r.cx),
                              r.cd,
                              r.dw,
                              r.ycbm,
                              r.tyjh,
                              r.pjgg,
                              r.tycx,
                              r.txm,
                              r.jhdj,
                              r.xsdj,
                              r.jhdj1,
                              r.xsdj1,
                              r.pjbz,
                              globals.CurrentUserCode,
                              globals.CurrentUserName};
    // Both branches use the same lists. Only the update needs the id, and it passes no extra
    // condition.
    if (r.id == 0)
        return record_insert(db, globals, QStringLiteral("Attributes"), attributeColumns(), values);
    if (Status s = record_update(db, globals, QStringLiteral("Attributes"), attributeColumns(),
                                 values, r.id, {}, kGone);
        !s)
        return Result<int>::failure(s.error());
    return r.id;
}

Result<PartAttributes> part_attributes_load(const QSqlDatabase &db, const Globals &globals, int id)
{
    auto q = sql::exec(
        db,
        QStringLiteral(
            "SELECT pjbm, pjmc, pjmc_jm, pjfl, cxpp, cx, cd, dw, ycbm, tyjh, pjgg, tycx, txm, "
            "pjbz, jhdj, xsdj, jhdj1, xsdj1 FROM Attributes WHERE id = ? AND oper_zv = ?"),
        {id, globals.ShopCode});
    if (!q)
        return Result<PartAttributes>::failure(q.error());
    if (!q->next())
        return Result<PartAttributes>::failure(kGone);
    PartAttributes r;
    r.id = id;
    // The fourteen texts take columns 0 to 13 in SELECT order, which is why the prices below start
    // at 14. Adding a text column means shifting those four fixed indexes.
    QString *texts[] = {&r.pjbm, &r.pjmc, &r.pjmc_jm, &r.pjfl, &r.cxpp, &r.cx,  &r.cd,
                        &r.dw,   &r.ycbm, &r.tyjh,    &r.pjgg, &r.tycx, &r.txm, &r.pjbz};
    int i = 0;
    for (QString *t : texts)
        *t = q->value(i++).toString();
    r.jhdj = q->value(14).toDouble();
    r.xsdj = q->value(15).toDouble();
    r.jhdj1 = q->value(16).toDouble();
    r.xsdj1 = q->value(17).toDouble();
    return r;
}

Status part_attributes_delete(const QSqlDatabase &db, const Globals &globals, int id)
{
    // Succeeds even when no row matches, since the count of deleted rows is not examined.
    return Status::from(
        sql::affected(db, QStringLiteral("DELETE FROM Attributes WHERE id = ? AND oper_zv = ?"),
                      {id, globals.ShopCode}));
}

Result<int> part_name_add(const QSqlDatabase &db, const Globals &globals, const QString &name,
                          const QString &initials)
{
    if (name.trimmed().isEmpty())
        return Result<int>::failure(kBlankName);
    // Only the Wubi initials are derived here; the other initials come from the caller and are
    // stored as given.
    auto wubi = wubi_initials(db, name);
    if (!wubi)
        return Result<int>::failure(wubi.error());
    auto q = sql::exec(
        db,
        QStringLiteral(
            "INSERT INTO AccessoriesName (pjmc, pjmc_jm, pjmc_wbjm, oper_zv, oper_no, oper_name) "
            "VALUES (?, ?, ?, ?, ?, ?) RETURNING id"),
        {name, initials, *wubi, globals.ShopCode, globals.CurrentUserCode,
         globals.CurrentUserName});
    if (!q)
        return Result<int>::failure(q.error());
    if (!q->next())
        return Result<int>::failure(QStringLiteral("配件名称保存失败。"));
    return q->value(0).toInt();
}

Status part_name_update(const QSqlDatabase &db, const Globals &globals, int id, const QString &name,
                        const QString &initials)
{
    if (name.trimmed().isEmpty())
        return Status::failure(kBlankName);
    // Checked before the lookup and the UPDATE, so the user is told to pick a row rather than that
    // the record was deleted.
    if (id == 0)
        return Status::failure(QStringLiteral("请双击网格中你要修改的记录！"));
    auto wubi = wubi_initials(db, name);
    if (!wubi)
        return Status::from(wubi);
    auto n = sql::affected(
        db,
        QStringLiteral(
            "UPDATE AccessoriesName SET pjmc = ?, pjmc_jm = ?, pjmc_wbjm = ?, oper_zv = ?, "
            "oper_no = ?, oper_name = ? WHERE id = ?"),
        {name, initials, *wubi, globals.ShopCode, globals.CurrentUserCode, globals.CurrentUserName,
         id});
    if (!n)
        return Status::from(n);
    // Zero changed rows means the name was deleted after the list was loaded.
    if (*n == 0)
        return Status::failure(kGone);
    return {};
}

Status part_name_delete(const QSqlDatabase &db, const Globals &globals, int id)
{
    Q_UNUSED(globals);
    return Status::from(
        sql::affected(db, QStringLiteral("DELETE FROM AccessoriesName WHERE id = ?"), {id}));
}

namespace {

// Takes the query result whole, failed or not, so both callers can pass on what sql::exec returns
// without checking it first. No rows gives an empty list, not an error.
Result<QList<PartName>> names(Result<QSqlQuery> q)
{
    if (!q)
        return Result<QList<PartName>>::failure(q.error());
    QList<PartName> out;
    while (q->next())
        out.append({q->value(0).toInt(), q->value(1).toString(), q->value(2).toString()});
    return out;
}

} // namespace

Result<QList<PartName>> part_names_all(const QSqlDatabase &db)
{
    return names(
        sql::exec(db, QStringLiteral("SELECT id, pjmc, pjmc_jm FROM AccessoriesName ORDER BY id")));
}

QString part_names_prefix_statement()
{
    // A prefix compared by length: what was typed is matched literally, wildcards included.
    return QStringLiteral("SELECT id, pjmc, pjmc_jm FROM AccessoriesName WHERE oper_zv = ? "
                          "AND SUBSTR(pjmc_jm, 1, ?) = ? ORDER BY pjmc_jm, pjmc, id");
}

// The length is bound next to the text so that SUBSTR cuts exactly as many characters as were
// typed: "ab" binds the shop code, 2 and "ab", and "a%" finds only initials that really begin with
// those two characters. An empty prefix compares empty with empty and so lists the shop's names.
QVariantList part_names_prefix_values(const Globals &globals, const QString &prefix)
{
    return {globals.ShopCode, int(prefix.size()), prefix};
}

Result<QList<PartName>> part_names_starting(const QSqlDatabase &db, const Globals &globals,
                                            const QString &prefix)
{
    return names(
        sql::exec(db, part_names_prefix_statement(), part_names_prefix_values(globals, prefix)));
}
