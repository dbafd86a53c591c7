/*
 * Saves, deletes and searches customers and suppliers, which live in two tables of nearly the same
 * shape; the kind picks the table and the wording of messages. Saving normalises the record into
 * parallel column and value lists, then checks the name and writes the row in one transaction.
 * When k_g_bs is set, that transaction also adds the party to the other table unless the name is
 * already there, so both writes succeed or fail together. Searching only builds a statement with
 * its values, and the two must grow in the same order.
 */
#include "PartyRecords.h"

#include "Dialect.h"
#include "Pinyin.h"
#include "Session.h"
#include "Sql.h"

#include "Transaction.h"
#include "Wubi.h"
#include <QSqlError>

namespace parties {

namespace {

QString otherTable(Kind kind)
{
    return tableOf(kind == Kind::Customer ? Kind::Supplier : Kind::Customer);
}

// Accepts the forms a flag may arrive in: "1", " True " and a boolean true give "1", while "0", an
// empty value or any other text gives "0".
QString flag(const QVariant &v)
{
    const QString s = v.toString().trimmed();
    return (s == QStringLiteral("1") || s.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
               ? QStringLiteral("1")
               : QStringLiteral("0");
}

bool isFlag(const QString &column)
{
    return column == QStringLiteral("tzwl") || column == QStringLiteral("k_g_bs") ||
           column == QStringLiteral("xyed_bs");
}

bool isMoney(const QString &column)
{
    return column == QStringLiteral("xyed") || column == QStringLiteral("yck");
}

// Case and surrounding spaces don't matter: " b " becomes "B". Anything outside A to D, including
// an empty value, becomes "0".
QString priceLevel(const QVariant &v)
{
    const QString s = v.toString().trimmed().toUpper();
    static const QStringList levels = {QStringLiteral("A"), QStringLiteral("B"),
                                       QStringLiteral("C"), QStringLiteral("D")};
    return levels.contains(s) ? s : QStringLiteral("0");
}

// The values written for each editable column, normalised.
QVariant valueOf(const QString &column, const Record &r)
{
    const QVariant v = r.value(column);
    if (isFlag(column))
        return flag(v);
    // A blank amount is stored as the number 0, not as empty text.
    if (isMoney(column))
        return v.toString().trimmed().isEmpty() ? 0.0 : v.toDouble();
    if (column == QStringLiteral("sjbz"))
        return priceLevel(v);
    // Trimmed just as in save, so the stored name equals the one used there for the duplicate
    // check and for finding the new id.
    if (column == QStringLiteral("khmc"))
        return v.toString().trimmed();
    return v.toString();
}

// Runs a write; a name taken meanwhile by another client (the unique key) gives the
// duplicate-name message.
Status write(const QSqlDatabase &db, Kind kind, const QString &statement,
             const QVariantList &values)
{
    // The query object itself is needed after a failure, because the kind of error is read from it
    // to choose the message.
    const QSqlQuery q = sql::run(db, statement, values);
    if (!q.lastError().isValid())
        return {};
    return Status::failure(sql::isUniqueViolation(q) ? duplicateNameMessage(kind)
                                                     : sql::errorText(q));
}

// Gives one mark per column: khmc and khdm for Customer make "INSERT INTO Customer (khmc,khdm)
// VALUES (?,?)". The values must come in the same order.
QString insertStatement(const QString &table, const QStringList &columns)
{
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + columns.join(u',') +
           QStringLiteral(") VALUES (") + marks.join(u',') + u')';
}

// Used for the row in the other table. Unlike write, it passes the database error on without
// turning a taken name into the duplicate-name message.
Status insertRow(Session &session, const QString &table, const QStringList &columns,
                 const QVariantList &values)
{
    return Status::from(sql::exec(session.db(), insertStatement(table, columns), values));
}

} // namespace

QString tableOf(Kind kind)
{
    return kind == Kind::Customer ? QStringLiteral("Customer") : QStringLiteral("Supplier");
}

QString blankNameMessage(Kind kind)
{
    return kind == Kind::Customer ? QStringLiteral("【客户名称】不能为空！")
                                  : QStringLiteral("【供应商名称】不能为空！");
}

QString duplicateNameMessage(Kind kind)
{
    return kind == Kind::Customer ? QStringLiteral("【客户名称】己经存在！")
                                  : QStringLiteral("【供应商名称】己经存在！");
}

// save writes these columns on every call, so a record being modified must carry all its fields,
// not just the changed ones. A new name needs a rule in valueOf only if plain text won't do.
const QStringList &editableColumns()
{
    static const QStringList list = {
        QStringLiteral("khmc"), QStringLiteral("khdm"),  QStringLiteral("lxdh"),
        QStringLiteral("lxr"),  QStringLiteral("gscz"),  QStringLiteral("gsdz"),
        QStringLiteral("yzbm"), QStringLiteral("lb"),    QStringLiteral("qy"),
        QStringLiteral("gswz"), QStringLiteral("khyh"),  QStringLiteral("dzyx"),
        QStringLiteral("gszh"), QStringLiteral("gssh"),  QStringLiteral("xyed"),
        QStringLiteral("yck"),  QStringLiteral("sjbz"),  QStringLiteral("bz"),
        QStringLiteral("sj"),   QStringLiteral("qq"),    QStringLiteral("xyed_bs"),
        QStringLiteral("tzwl"), QStringLiteral("k_g_bs")};
    return list;
}

// save leaves these out of the columns it builds for a supplier.
const QStringList &customerOnlyColumns()
{
    static const QStringList list = {QStringLiteral("xyed_bs"), QStringLiteral("xyed"),
                                     QStringLiteral("yck"), QStringLiteral("sjbz")};
    return list;
}

Result<qint64> save(Session &session, Kind kind, qint64 id, const Record &record)
{
    const QString name = record.value(QStringLiteral("khmc")).toString().trimmed();
    if (name.isEmpty())
        return Result<qint64>::failure(blankNameMessage(kind));
    const QString table = tableOf(kind);
    const QSqlDatabase db = session.db();
    const Globals &g = session.globals();

    // Looked up before the transaction starts, so a failure here leaves nothing to undo.
    auto wubi = wubi_initials(db, name);
    if (!wubi)
        return Result<qint64>::failure(wubi.error());

    QStringList columns;
    QVariantList values;
    for (const QString &c : editableColumns()) {
        if (kind == Kind::Supplier && customerOnlyColumns().contains(c))
            continue;
        columns << c;
        values << valueOf(c, record);
    }
    // The initials are derived from the trimmed name on each save, so they follow a renaming.
    columns << QStringLiteral("khmc_jm") << QStringLiteral("khmc_wbjm") << QStringLiteral("oper_zv")
            << QStringLiteral("oper_no") << QStringLiteral("oper_name");
    values << pinyin_initials(name) << *wubi << g.ShopCode << g.CurrentUserCode
           << g.CurrentUserName;

    qint64 savedId = id;
    Status s = inTransaction(db, [&]() -> Status {
        // Looks for the name in the whole table, not just this shop, leaving out the row being
        // saved. For a new row id is 0. Another client may still take the name after this check,
        // and write covers that case.
        auto taken = sql::scalar(db,
                                 QStringLiteral("SELECT COUNT(*) FROM ") + table +
                                     QStringLiteral(" WHERE khmc = ? AND id <> ?"),
                                 {name, id});
        if (!taken)
            return Status::from(taken);
        if (taken->toInt() > 0)
            return Status::failure(duplicateNameMessage(kind));

        if (id == 0) {
            if (Status ins = write(db, kind, insertStatement(table, columns), values); !ins)
                return ins;
            // The insert returns no id, so the row is found again by its name, which the check
            // above has just shown to be free.
            auto last = sql::scalar(db,
                                    QStringLiteral("SELECT id FROM ") + table +
                                        QStringLiteral(" WHERE khmc = ? AND oper_zv = ?"),
                                    {name, g.ShopCode});
            if (!last)
                return Status::from(last);
            savedId = last->toLongLong();
        } else {
            QStringList sets;
            for (const QString &c : columns)
                sets << c + QStringLiteral(" = ?");
            QVariantList v = values;
            v << id;
            // An UPDATE on a missing id would change nothing and raise no error, so the row's
            // existence is checked first. Otherwise a deleted record would seem to have been
            // saved.
            auto still = sql::scalar(db,
                                     QStringLiteral("SELECT COUNT(*) FROM ") + table +
                                         QStringLiteral(" WHERE id = ?"),
                                     {id});
            if (!still)
                return Status::from(still);
            if (still->toInt() == 0)
                return Status::failure(QStringLiteral("该记录已被删除！"));
            if (Status up =
                    write(db, kind,
                          QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") +
                              sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE id = ?"),
                          v);
                !up)
                return up;
        }

        // Uses the same normalisation as the stored column, so the decision agrees with what was
        // just written.
        if (flag(record.value(QStringLiteral("k_g_bs"))) != QStringLiteral("1"))
            return {};
        const QString other = otherTable(kind);
        auto exists = sql::scalar(
            db, QStringLiteral("SELECT COUNT(*) FROM ") + other + QStringLiteral(" WHERE khmc = ?"),
            {name});
        if (!exists)
            return Status::from(exists);
        // A row of that name in the other table is left as it is; this save does not update it.
        if (exists->toInt() > 0)
            return {};
        // A customer made from a supplier carries no credit fields or price level.
        QStringList otherColumns;
        QVariantList otherValues;
        for (int i = 0; i < columns.size(); ++i) {
            if (kind == Kind::Supplier && customerOnlyColumns().contains(columns.at(i)))
                continue;
            otherColumns << columns.at(i);
            otherValues << values.at(i);
        }
        return insertRow(session, other, otherColumns, otherValues);
    });
    if (!s)
        return Result<qint64>::failure(s.error());
    return savedId;
}

Status remove(Session &session, Kind kind, qint64 id)
{
    // Deletes from the table of this kind only. A row of the same name in the other table stays,
    // and an id that matches nothing is no error.
    return Status::from(sql::exec(
        session.db(),
        QStringLiteral("DELETE FROM ") + tableOf(kind) + QStringLiteral(" WHERE id = ?"), {id}));
}

Statement searchStatement(Session &session, Kind kind, const Search &search)
{
    Statement st;
    st.text =
        QStringLiteral("SELECT * FROM ") + tableOf(kind) + QStringLiteral(" WHERE oper_zv = ?");
    st.values << session.globals().ShopCode;
    const Engine engine = engineOf(session.db());
    // `cond` and `pattern` must agree on the mode: exact pairs "= ?" with the plain text,
    // otherwise the engine's LIKE form goes with a pattern made by containsPattern.
    auto cond = [&](const QString &column) {
        return search.exact ? column + QStringLiteral(" = ?")
                            : dialect::likeCondition(engine, column);
    };
    auto pattern = [&](const QString &v) -> QVariant {
        return search.exact ? v : dialect::containsPattern(v);
    };
    const QString name = search.name.trimmed();
    if (!name.isEmpty()) {
        // One search text is tried against the name and both kinds of initials, so it is bound
        // three times. The brackets keep the ORs from escaping the shop condition.
        st.text += QStringLiteral(" AND (") + cond(QStringLiteral("khmc")) +
                   QStringLiteral(" OR ") + cond(QStringLiteral("khmc_jm")) +
                   QStringLiteral(" OR ") + cond(QStringLiteral("khmc_wbjm")) + u')';
        st.values << pattern(name) << pattern(name) << pattern(name);
    }
    const QList<QPair<QString, QString>> fields = {
        {QStringLiteral("khdm"), search.code},  {QStringLiteral("lb"), search.category},
        {QStringLiteral("qy"), search.region},  {QStringLiteral("lxr"), search.contact},
        {QStringLiteral("lxdh"), search.phone}, {QStringLiteral("sj"), search.mobile},
        {QStringLiteral("bz"), search.remark}};
    for (const auto &[column, value] : fields) {
        const QString v = value.trimmed();
        // A blank field sets no condition. An exact search of customers for name "ab" and code "7"
        // gives five placeholders and the values shop, "ab", "ab", "ab", "7".
        if (v.isEmpty())
            continue;
        st.text += QStringLiteral(" AND ") + cond(column);
        st.values << pattern(v);
    }
    // Must come after the last condition. The highest ids, normally the latest entries, are listed
    // first.
    st.text += QStringLiteral(" ORDER BY id DESC");
    return st;
}

} // namespace parties
