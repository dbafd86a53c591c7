/*
 * Loads, edits, deletes and reprices rows of the Stock table for the current shop, and stores
 * their pictures. Two tables of member pointers drive loading, comparing, journaling and saving,
 * so these steps agree on the columns and their order. An edit is given the row as loaded and as
 * edited: their difference becomes the journal text, and the loaded quantity and prices become
 * conditions of the UPDATE. Work that takes several statements runs inside inTransaction, so a
 * failure returned from a late step also undoes the earlier ones.
 */
#include "StockEditing.h"

#include "Dialect.h"
#include "Globals.h"
#include "Pinyin.h"
#include "Sql.h"
#include "Transaction.h"
#include "Wubi.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <string_view>

namespace {

const QString kGone = QStringLiteral("该库存配件已不存在，请刷新后重试！");

// Text fields in the order the journal lists them.
struct TextField
{
    // Spliced into SQL as text, so it must be a fixed name from these tables, never input.
    const char *column;
    QString StockRow::*member;
};
// An entry added here joins the SELECT, the UPDATE, the comparison and the journal INSERT at once,
// so both Stock and StockModRecord need a column of that name. pjmc_jm stays outside the table: it
// is loaded and saved by separate lines and is not journaled.
const TextField kTexts[] = {
    {"pjbm", &StockRow::pjbm}, {"pjmc", &StockRow::pjmc}, {"cxpp", &StockRow::cxpp},
    {"cx", &StockRow::cx},     {"cd", &StockRow::cd},     {"dw", &StockRow::dw},
    {"ck", &StockRow::ck},     {"hw", &StockRow::hw},     {"pjfl", &StockRow::pjfl},
    {"tyjh", &StockRow::tyjh}, {"pjgg", &StockRow::pjgg}, {"tycx", &StockRow::tycx},
    {"txm", &StockRow::txm},   {"ycbm", &StockRow::ycbm}, {"pjbz", &StockRow::pjbz},
};

struct NumberField
{
    const char *column;
    double StockRow::*member;
    // Chooses two decimals for display and dialect::sameMoney for comparison.
    bool price;
};
// kcsx and kcxx are compared as the text of their boxes; sl and the prices as numbers.
const NumberField kNumbers[] = {
    {"kcsx", &StockRow::kcsx, false}, {"kcxx", &StockRow::kcxx, false},
    {"sl", &StockRow::sl, false},     {"jhdj", &StockRow::jhdj, true},
    {"xsdj", &StockRow::xsdj, true},  {"pfdj", &StockRow::pfdj, true},
    {"dbdj", &StockRow::dbdj, true},  {"ycdj", &StockRow::ycdj, true},
    {"wbdj", &StockRow::wbdj, true},
};

QString plain(double v)
{
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 gives "0.3", not
    // "0.30000000000000004".
    return QString::number(v, 'g', 15);
}

QString shown(double v, bool price)
{
    return price ? QString::number(v, 'f', 2) : plain(v);
}

bool sameNumber(double a, double b)
{
    // An absolute tolerance, so noise left by arithmetic on doubles is not journaled as a change.
    return std::fabs(a - b) < 1e-9;
}

QString journalText(const QString &oldText, const QString &newText, bool changed)
{
    // A change from 5 to 8 reads ［5］→［8］; an unchanged field gives its bare value.
    return changed ? QStringLiteral("［") + oldText + QStringLiteral("］→［") + newText +
                         QStringLiteral("］")
                   : newText;
}

QString selectColumns()
{
    // stock_row_load reads the result by position, so this order (texts, pjmc_jm, numbers) must
    // change in both places together.
    QStringList cols;
    for (const TextField &f : kTexts)
        cols << QLatin1String(f.column);
    cols << QStringLiteral("pjmc_jm");
    for (const NumberField &f : kNumbers)
        cols << QLatin1String(f.column);
    return cols.join(QStringLiteral(", "));
}

// Inserts a journal row with the given column texts.
Status insertJournal(const QSqlDatabase &db, const Globals &g, int stockId, const QString &editDel,
                     const QList<std::pair<QString, QString>> &texts, const QString &reason)
{
    // One clock reading serves both date and time; two readings around midnight could pair the old
    // date with the new time.
    const QDateTime now = QDateTime::currentDateTime();
    // cols and values grow in step: the n-th value is bound to the n-th column, so an addition to
    // one needs its partner in the other.
    QStringList cols{QStringLiteral("glkc_id"), QStringLiteral("zvdate"), QStringLiteral("zvtime"),
                     QStringLiteral("czy")};
    QVariantList values{QString::number(stockId), now.toString(QStringLiteral("yyyy-MM-dd")),
                        now.toString(QStringLiteral("HH:mm:ss")), g.CurrentUserName};
    // An edit passes an empty text and leaves the column to its default; stock_delete passes "0".
    if (!editDel.isEmpty()) {
        cols << QStringLiteral("edit_del");
        values << editDel;
    }
    for (const auto &[column, text] : texts) {
        cols << column;
        values << text;
    }
    cols << QStringLiteral("xgkcyy") << QStringLiteral("oper_zv") << QStringLiteral("oper_no")
         << QStringLiteral("oper_name");
    values << reason << g.ShopCode << g.CurrentUserCode << g.CurrentUserName;
    // One mark for each column, so three columns give "?, ?, ?". Only column names enter the SQL
    // text; the journal texts, which can hold what a user typed, are bound.
    const QString marks = QStringList(cols.size(), QStringLiteral("?")).join(QStringLiteral(", "));
    return Status::from(sql::affected(db,
                                      QStringLiteral("INSERT INTO StockModRecord (%1) VALUES (%2)")
                                          .arg(cols.join(QStringLiteral(", ")), marks),
                                      values));
}

// Whether the shop's stock row `id` exists.
Result<bool> rowExists(const QSqlDatabase &db, const Globals &g, int id)
{
    // COUNT returns a row even when nothing matches, which keeps an absent stock row (false) apart
    // from a failed query (failure).
    auto n =
        sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM Stock WHERE id = ? AND oper_zv = ?"),
                    {id, g.ShopCode});
    if (!n)
        return Result<bool>::failure(n.error());
    return n->toInt() > 0;
}

bool hasSignature(const QString &kind, const QByteArray &bytes)
{
    // The leading bytes must fit the extension, so a renamed file is refused: a PNG called a.jpg
    // begins with 89 50 4E 47, not FF D8 FF. kind must be in lower case with its dot.
    if (kind == QLatin1String(".bmp"))
        return bytes.startsWith("BM");
    if (kind == QLatin1String(".jpg") || kind == QLatin1String(".jpeg"))
        return bytes.startsWith("\xFF\xD8\xFF");
    if (kind == QLatin1String(".gif"))
        return bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a");
    return false;
}

} // namespace

// An id that belongs to another shop gets the same answer as a deleted one, because the shop code
// is part of the condition.
Result<StockRow> stock_row_load(const QSqlDatabase &db, const Globals &globals, int id)
{
    auto q = sql::exec(
        db,
        QStringLiteral("SELECT %1 FROM Stock WHERE id = ? AND oper_zv = ?").arg(selectColumns()),
        {id, globals.ShopCode});
    if (!q)
        return Result<StockRow>::failure(q.error());
    if (!q->next())
        return Result<StockRow>::failure(kGone);
    StockRow r;
    r.id = id;
    // One index runs through all three groups in the order of selectColumns. A NULL column becomes
    // an empty text or 0, and the COALESCE(sl, 0) in stock_edit_save matches a quantity loaded
    // that way.
    int i = 0;
    for (const TextField &f : kTexts)
        r.*f.member = q->value(i++).toString();
    r.pjmc_jm = q->value(i++).toString();
    for (const NumberField &f : kNumbers)
        r.*f.member = q->value(i++).toDouble();
    return r;
}

// Each field of both tables gets a text, changed or not, so a journal row shows the whole stock
// row and not just the difference. The changed flag tells stock_edit_save whether the row is worth
// writing.
StockEditJournal stock_edit_journal(const StockRow &loaded, const StockRow &edited)
{
    StockEditJournal j;
    for (const TextField &f : kTexts) {
        const QString &o = loaded.*f.member;
        const QString &n = edited.*f.member;
        // A null and an empty QString compare equal, so a NULL column left blank in the window is
        // no change.
        const bool changed = o != n;
        j.changed = j.changed || changed;
        j.texts.append({QLatin1String(f.column), journalText(o, n, changed)});
    }
    for (const NumberField &f : kNumbers) {
        const double o = loaded.*f.member;
        const double n = edited.*f.member;
        const QString ot = shown(o, f.price);
        const QString nt = shown(n, f.price);
        // True for kcsx and kcxx alone. They differ when their displayed texts differ, prices when
        // sameMoney says so, and sl when it moves by 1e-9 or more.
        const bool limit = !f.price && QLatin1String(f.column) != QLatin1String("sl");
        const bool changed = limit     ? ot != nt
                             : f.price ? !dialect::sameMoney(o, n)
                                       : !sameNumber(o, n);
        j.changed = j.changed || changed;
        j.texts.append({QLatin1String(f.column), journalText(ot, nt, changed)});
    }
    return j;
}

// The text for StockEditOutcome::ChangedElsewhere. It says the row has been read again, so a
// caller showing it has to reload the row.
QString stock_changed_elsewhere_message()
{
    return QStringLiteral("该库存配件的数量或价格已被其他用户修改，已重新读取，请重新修改！");
}

// Checks the input, builds one UPDATE that applies only to the row as it was loaded, and runs it
// together with its journal row. A row changed by someone else is not a failure here: the Result
// succeeds with ChangedElsewhere and nothing is written, so callers must look at the outcome too.
Result<StockEditOutcome> stock_edit_save(const QSqlDatabase &db, const Globals &globals,
                                         const StockRow &loaded, const StockRow &edited,
                                         const QString &reason)
{
    using R = Result<StockEditOutcome>;
    // Trimmed for the test only; the name is saved as typed.
    if (edited.pjmc.trimmed().isEmpty())
        return R::failure(QStringLiteral("【配件名称】不能为空！"));
    if (!dialect::amountsWithinBounds(edited.sl, {edited.jhdj, edited.xsdj, edited.pfdj,
                                                  edited.dbdj, edited.ycdj, edited.wbdj}) ||
        !dialect::withinBounds(edited.kcsx) || !dialect::withinBounds(edited.kcxx))
        return R::failure(dialect::amountsOutOfBoundsMessage());
    // This lookup uses the connection and can fail, so it is done before the transaction starts.
    auto wubi = wubi_initials(db, edited.pjmc);
    if (!wubi)
        return R::failure(wubi.error());
    const StockEditJournal journal = stock_edit_journal(loaded, edited);

    // values must follow the placeholders from left to right: the SET columns, then id and shop
    // code, then the guards.
    QStringList sets;
    QVariantList values;
    for (const TextField &f : kTexts) {
        sets << QLatin1String(f.column) + QStringLiteral(" = ?");
        values << edited.*f.member;
    }
    // A pjmc_jm supplied by the caller is kept, and an empty one is derived from the name.
    // pjmc_wbjm and cx_jm are recomputed at each save, so they follow pjmc and cx.
    const QString jm = edited.pjmc_jm.isEmpty() ? pinyin_initials(edited.pjmc) : edited.pjmc_jm;
    sets << QStringLiteral("pjmc_jm = ?") << QStringLiteral("pjmc_wbjm = ?")
         << QStringLiteral("cx_jm = ?");
    values << jm << *wubi << pinyin_initials(edited.cx);
    for (const NumberField &f : kNumbers) {
        sets << QLatin1String(f.column) + QStringLiteral(" = ?");
        values << edited.*f.member;
    }
    QString where = QStringLiteral("id = ? AND oper_zv = ?");
    values << loaded.id << globals.ShopCode;
    // The row is written only while its quantity and prices are those the window loaded.
    const QList<std::pair<const char *, double>> guarded{
        {"sl", loaded.sl},     {"jhdj", loaded.jhdj}, {"xsdj", loaded.xsdj}, {"pfdj", loaded.pfdj},
        {"dbdj", loaded.dbdj}, {"ycdj", loaded.ycdj}, {"wbdj", loaded.wbdj}};
    // If the window loaded sl = 10 and another user has since made it 8, "COALESCE(sl, 0) = 10"
    // matches no row and the stale 10 is not written over the 8. Texts, kcsx and kcxx carry no
    // guard: for them the last save wins.
    for (const auto &[column, value] : guarded) {
        // The quantity as it is; prices in cents, as the window showed them.
        where += QStringLiteral(" AND ") +
                 (column == std::string_view("sl")
                      ? QStringLiteral("COALESCE(sl, 0) = ?")
                      : dialect::moneyIsZeroSql(QLatin1String(column) + QStringLiteral(" - ?")));
        // One value is bound per guard, so each guard expression must contain exactly one
        // placeholder.
        values << value;
    }

    // The lambda changes this through its reference capture; it is returned only if the
    // transaction succeeds.
    StockEditOutcome outcome = StockEditOutcome::Saved;
    Status s = inTransaction(db, [&]() -> Status {
        auto n = sql::affected(db,
                               QStringLiteral("UPDATE Stock SET %1 WHERE %2")
                                   .arg(sets.join(QStringLiteral(", ")), where),
                               values);
        if (!n)
            return Status::failure(n.error());
        // No match has two possible causes, a deleted row or changed values, and only a second
        // query can tell them apart.
        if (*n == 0) {
            auto exists = rowExists(db, globals, loaded.id);
            if (!exists)
                return Status::failure(exists.error());
            if (!*exists)
                return Status::failure(kGone);
            // Success is returned on purpose: the UPDATE touched nothing, so there is nothing to
            // roll back.
            outcome = StockEditOutcome::ChangedElsewhere;
            return Status();
        }
        // The UPDATE has already run even when no journaled field differs, so a new pjmc_jm or a
        // recomputed code is still saved, without a journal row.
        if (!journal.changed)
            return Status();
        // A failure here rolls the UPDATE back as well, so no edit stands without its journal row.
        return insertJournal(db, globals, loaded.id, QString(), journal.texts, reason);
    });
    if (!s)
        return R::failure(s.error());
    return outcome;
}

// The row is loaded inside the transaction, so the journal records values read together with the
// DELETE and not those a window showed earlier.
Status stock_delete(const QSqlDatabase &db, const Globals &globals, int id, const QString &reason)
{
    return inTransaction(db, [&]() -> Status {
        auto row = stock_row_load(db, globals, id);
        if (!row)
            return Status::failure(row.error());
        QList<std::pair<QString, QString>> texts;
        for (const TextField &f : kTexts)
            texts.append({QLatin1String(f.column), (*row).*f.member});
        // Prices take the plain form here too: 12.5 is journaled as "12.5", where an edit would
        // write "12.50".
        for (const NumberField &f : kNumbers)
            texts.append({QLatin1String(f.column), plain((*row).*f.member)});
        if (Status s = insertJournal(db, globals, id, QStringLiteral("0"), texts, reason); !s)
            return s;
        auto n = sql::affected(db, QStringLiteral("DELETE FROM Stock WHERE id = ? AND oper_zv = ?"),
                               {id, globals.ShopCode});
        if (!n)
            return Status::failure(n.error());
        // Zero rows means the row vanished after it was loaded. Reporting failure takes back the
        // journal row written just before.
        return *n == 1 ? Status() : Status::failure(kGone);
    });
}

const QStringList &stock_batch_price_columns()
{
    // stock_batch_price splices the column name into its UPDATE, since a name cannot be bound, and
    // accepts only names from this list. jhdj is left out: it is the base the new prices are
    // computed from.
    static const QStringList c{QStringLiteral("xsdj"), QStringLiteral("pfdj"),
                               QStringLiteral("dbdj"), QStringLiteral("ycdj"),
                               QStringLiteral("wbdj")};
    return c;
}

// Turns ids 3 and 7 into "id IN (?,?)" with the values 3 and 7. Whoever uses the condition must
// bind the values in that order.
StockSelection StockSelection::ofIds(const QList<int> &ids)
{
    // "IN ()" is a syntax error in PostgreSQL, and batchArgumentsCheck refuses an empty condition,
    // so a condition that is false for each row stands for no rows.
    if (ids.isEmpty())
        return {QStringLiteral("1 = 0"), {}};
    StockSelection s;
    QStringList marks;
    for (int id : ids) {
        marks << QStringLiteral("?");
        s.values << id;
    }
    s.condition = QStringLiteral("id IN (") + marks.join(u',') + u')';
    return s;
}

namespace {

// The new price of a batch change as an SQL expression over a stock row, rounded to cents by
// the database the same way on both engines, with the values of its placeholders.
QString batchPriceSql(Engine engine, const QString &op, double value, QVariantList &values)
{
    // With jhdj 10, op "*" and value 1.3 the new price is 13.00; a NULL jhdj counts as 0. op
    // becomes part of the SQL, so batchArgumentsCheck has to run first.
    const QString price = dialect::round2Sql(engine, QStringLiteral("COALESCE(jhdj, 0) ") + op +
                                                         QStringLiteral(" ?"));
    // The rounding expression may repeat its argument, so the marks are counted in the finished
    // text and the value is appended once for each. Call this before appending values for anything
    // later in the statement.
    for (qsizetype i = price.count(u'?'); i > 0; --i)
        values << value;
    return price;
}

} // namespace

namespace {

// The arguments of a batch price change, before any row is read.
Status batchArgumentsCheck(const QString &op, double value, const StockSelection &rows)
{
    // The operator goes into the statement as text, so nothing but these four may pass.
    if (op != QLatin1String("+") && op != QLatin1String("-") && op != QLatin1String("*") &&
        op != QLatin1String("/"))
        return Status::failure(QStringLiteral("无效的运算符,请重新选择！"));
    if (!dialect::withinBounds(value))
        return Status::failure(QStringLiteral("无效的运算值：") + dialect::outOfBoundsMessage());
    // Left to the engines, PostgreSQL would raise an error and SQLite would yield NULL as the new
    // price.
    if (op == QLatin1String("/") && value == 0.0)
        return Status::failure(QStringLiteral("运算值不能为零：除数为零，未调整任何配件的价格！"));
    // An empty condition would produce "AND ()", which is not valid SQL. To select all rows of the
    // shop, pass a condition that is true, such as "1 = 1".
    if (rows.condition.trimmed().isEmpty())
        return Status::failure(QStringLiteral("没有要调价的配件"));
    return {};
}

// The first selected row whose new price, or stock value at that price, would not fit.
Status batchRowsCheck(const QSqlDatabase &db, const Globals &globals, const QString &op,
                      double value, const StockSelection &rows)
{
    // Bound in text order: the price expression of the inner SELECT, the shop code, the selection,
    // then the limit twice.
    QVariantList values;
    const QString price = batchPriceSql(engineOf(db), op, value, values);
    values << globals.ShopCode;
    values += rows.values;
    // Half a cent above the maximum, so a price of exactly maxNumber passes and the next cent up
    // is caught.
    const double limit = dialect::maxNumber + 0.005;
    values << limit << limit;
    // The inner SELECT names the new price p and the quantity q, so the outer WHERE can test both
    // p and p * q without repeating the expression and its placeholders. abs also catches large
    // negative results, and one row is enough to refuse the batch.
    auto q = sql::exec(db,
                       QStringLiteral("SELECT pjbm, pjmc FROM (SELECT pjbm, pjmc, COALESCE(sl, 0) "
                                      "AS q, ") +
                           price + QStringLiteral(" AS p FROM Stock WHERE oper_zv = ? AND (") +
                           rows.condition +
                           QStringLiteral(")) t WHERE abs(t.p) >= ? OR abs(t.p * t.q) >= ? "
                                          "LIMIT 1"),
                       values);
    if (!q)
        return Status::failure(q.error());
    if (q->next())
        return Status::failure(QStringLiteral("配件【%1 %2】调价后的价格或金额超出范围,"
                                              "未调整任何配件的价格！\r\r")
                                   .arg(q->value(0).toString(), q->value(1).toString()) +
                               dialect::amountsOutOfBoundsMessage());
    return {};
}

} // namespace

// Lets a caller test a change without making it. The answer holds only for the moment, so
// stock_batch_price repeats the row check in its own transaction.
Status stock_batch_price_check(const QSqlDatabase &db, const Globals &globals, const QString &op,
                               double value, const StockSelection &rows)
{
    if (Status s = batchArgumentsCheck(op, value, rows); !s)
        return s;
    return batchRowsCheck(db, globals, op, value, rows);
}

// Reprices all selected rows or none, and returns how many were updated; a selection that matches
// no row succeeds with 0.
Result<int> stock_batch_price(const QSqlDatabase &db, const Globals &globals, const QString &column,
                              const QString &op, double value, const StockSelection &rows)
{
    using R = Result<int>;
    if (!stock_batch_price_columns().contains(column))
        return R::failure(QStringLiteral("无效的价格,请重新选择！"));
    // The rows are checked once, inside the transaction below.
    if (Status s = batchArgumentsCheck(op, value, rows); !s)
        return R::failure(s.error());

    const Engine engine = engineOf(db);
    // One statement over the list's condition.
    QVariantList values;
    const QString price = batchPriceSql(engine, op, value, values);
    // The parentheses keep an OR inside the condition from escaping the shop filter: without them,
    // "shop AND a OR b" would also reach rows of other shops.
    const QString where =
        QStringLiteral(" WHERE oper_zv = ? AND (") + rows.condition + QStringLiteral(")");
    values << globals.ShopCode;
    values += rows.values;
    // The locking SELECT has no price expression, so it needs the values of the WHERE clause
    // alone.
    QVariantList lockValues{globals.ShopCode};
    lockValues += rows.values;

    int changed = 0;
    Status s = inTransaction(db, [&]() -> Status {
        // SQLite has no FOR UPDATE and already holds its write lock from BEGIN IMMEDIATE. On
        // PostgreSQL the common id order keeps two overlapping batches from each waiting for a row
        // the other holds.
        if (engine == Engine::Postgres) {
            // Stock rows are locked in id order, as every posting locks them.
            auto locked = sql::exec(db,
                                    QStringLiteral("SELECT id FROM Stock") + where +
                                        QStringLiteral(" ORDER BY id FOR UPDATE"),
                                    lockValues);
            if (!locked)
                return Status::failure(locked.error());
        }
        // Checked again with the rows locked: a quantity changed since cannot push a value out
        // of bounds.
        if (Status ok = batchRowsCheck(db, globals, op, value, rows); !ok)
            return ok;
        // The new price comes from jhdj and not from the old price, so running "* 1.3" twice gives
        // the same result as running it once.
        auto n = sql::affected(
            db, QStringLiteral("UPDATE Stock SET %1 = ").arg(column) + price + where, values);
        if (!n)
            return Status::failure(n.error());
        changed = *n;
        return Status();
    });
    if (!s)
        return R::failure(s.error());
    return changed;
}

// The file is read and checked in full before the transaction begins, so a bad file leaves the
// stored picture as it was and no lock is taken here during the disk read.
Status stock_picture_store(const QSqlDatabase &db, const Globals &globals, int stockId,
                           const QString &path, const PictureCheck &decodes)
{
    const QFileInfo info(path);
    // Only the part after the last dot counts: "a.b.JPG" gives ".jpg". A name without a suffix
    // gives "." and is refused.
    const QString kind = QLatin1Char('.') + info.suffix().toLower();
    if (kind != QLatin1String(".bmp") && kind != QLatin1String(".jpg") &&
        kind != QLatin1String(".jpeg") && kind != QLatin1String(".gif"))
        return Status::failure(
            QStringLiteral("不支持的图片文件：%1（只能录入 bmp、jpg、jpeg、gif 图片）")
                .arg(info.fileName()));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Status::failure(
            QStringLiteral("无法读取图片文件：%1（%2）").arg(info.fileName(), file.errorString()));
    // readAll returns what it has even if reading breaks off, so only error() reveals a partial
    // file.
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Status::failure(
            QStringLiteral("无法读取图片文件：%1（%2）").arg(info.fileName(), file.errorString()));
    // The signature test comes first, so the optional decoder runs only on bytes that begin as
    // their kind requires.
    if (!hasSignature(kind, bytes) || (decodes && !decodes(kind, bytes)))
        return Status::failure(
            QStringLiteral("图片文件已损坏或不是有效的图片：%1").arg(info.fileName()));

    return inTransaction(db, [&]() -> Status {
        auto exists = rowExists(db, globals, stockId);
        if (!exists)
            return Status::failure(exists.error());
        if (!*exists)
            return Status::failure(kGone);
        // The id is bound as decimal text; loading and deleting bind it in the same form and must
        // stay in step with this.
        const QString kcid = QString::number(stockId);
        // Replacing is a delete followed by an insert. Finding no old picture is fine, and if the
        // insert fails, the rollback brings the old picture back.
        if (auto d =
                sql::affected(db, QStringLiteral("DELETE FROM StockImage WHERE kcid = ?"), {kcid});
            !d)
            return Status::failure(d.error());
        return Status::from(sql::affected(
            db,
            QStringLiteral("INSERT INTO StockImage (kcid, FileName, FileKind, FileSize, FileTime, "
                           "FileContent, oper_zv, oper_no, oper_name) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {kcid, info.fileName(), kind, qint64(bytes.size()),
             info.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), bytes,
             globals.ShopCode, globals.CurrentUserCode, globals.CurrentUserName}));
    });
}

Result<std::optional<StockPicture>> stock_picture_load(const QSqlDatabase &db, int stockId)
{
    using R = Result<std::optional<StockPicture>>;
    auto q = sql::exec(db,
                       QStringLiteral("SELECT FileName, FileKind, FileSize, FileTime, FileContent "
                                      "FROM StockImage WHERE kcid = ?"),
                       {QString::number(stockId)});
    if (!q)
        return R::failure(q.error());
    // No picture is a normal answer, an empty optional inside a successful Result; failure is kept
    // for a query that did not run.
    if (!q->next())
        return std::optional<StockPicture>();
    StockPicture p;
    p.fileName = q->value(0).toString();
    p.fileKind = q->value(1).toString();
    p.fileSize = q->value(2).toLongLong();
    p.fileTime = q->value(3).toString();
    p.content = q->value(4).toByteArray();
    return std::optional<StockPicture>(std::move(p));
}

Status stock_picture_delete(const QSqlDatabase &db, int stockId)
{
    // The count is ignored, so deleting a picture that does not exist also succeeds.
    return Status::from(sql::affected(db, QStringLiteral("DELETE FROM StockImage WHERE kcid = ?"),
                                      {QString::number(stockId)}));
}

// False, not failure, when nothing matched: the id is gone, belongs to another shop, or its row
// has a different edit_del.
Result<bool> stock_journal_delete(const QSqlDatabase &db, const Globals &g, qint64 id,
                                  const QString &editDel)
{
    auto n = sql::affected(db,
                           QStringLiteral("DELETE FROM StockModRecord WHERE id = ? AND oper_zv = ? "
                                          "AND edit_del = ?"),
                           {id, g.ShopCode, editDel});
    if (!n)
        return Result<bool>::failure(n.error());
    return *n > 0;
}

// False means this shop has no such record, for instance because another user deleted it first.
Result<bool> stock_return_record_delete(const QSqlDatabase &db, const Globals &g, qint64 id)
{
    auto n = sql::affected(db, QStringLiteral("DELETE FROM StockBack WHERE id = ? AND oper_zv = ?"),
                           {id, g.ShopCode});
    if (!n)
        return Result<bool>::failure(n.error());
    return *n > 0;
}
