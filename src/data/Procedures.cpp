#include "Procedures.h"

#include "Dialect.h"
#include "Sql.h"
#include "Transaction.h"

namespace procedures {
namespace {

// The database's clock in whole seconds since 1970. Lock ages are measured by it, so that
// clients whose clocks differ still agree on when a lock has expired.
QString epochNowSql(Engine engine)
{
    return engine == Engine::Postgres
               ? QStringLiteral("CAST(floor(extract(epoch FROM clock_timestamp())) AS bigint)")
               : QStringLiteral("CAST(strftime('%s','now') AS INTEGER)");
}

// Key columns are bound as text, never NULL: a NULL would slip past the unique keys.
QString keyText(const QString &value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

// The lock expiry when the parameter is not set, and the least one taken: a program renews its
// claims every minute while a document is open.
constexpr int defaultLockExpiryMinutes = 720;
constexpr int leastLockExpiryMinutes = 5;

// Looking up and claiming a lock is retried when the holder released it in between.
constexpr int lockAttempts = 5;

Result<LockClaim> lockFailure(const QString &message)
{
    return Result<LockClaim>::failure(message);
}

// Reads who holds the lock; no value when nobody does.
Result<std::optional<LockClaim>> currentHolder(const QSqlDatabase &db, const QString &zvcode,
                                               const QString &oper_zv)
{
    using R = Result<std::optional<LockClaim>>;
    auto q = sql::exec(db,
                       QStringLiteral("SELECT myip, oper_no, oper_name FROM TempTable "
                                      "WHERE zvcode = ? AND oper_zv = ?"),
                       {zvcode, oper_zv});
    if (!q)
        return R::failure(q.error());
    if (!q->next())
        return std::optional<LockClaim>();
    LockClaim held;
    held.i_out = 1;
    held.holderIp = q->value(0).toString();
    held.holderUserCode = q->value(1).toString();
    held.holderUserName = q->value(2).toString();
    return std::optional<LockClaim>(held);
}

// The lock expiry in seconds as an SQL expression over the parameter row in force.
QString expirySecondsSql()
{
    return QStringLiteral("(60 * COALESCE((SELECT CASE WHEN lock_expiry_minutes IS NULL THEN ") +
           QString::number(defaultLockExpiryMinutes) +
           QStringLiteral(" WHEN lock_expiry_minutes < ") +
           QString::number(leastLockExpiryMinutes) + QStringLiteral(" THEN ") +
           QString::number(leastLockExpiryMinutes) +
           QStringLiteral(" ELSE lock_expiry_minutes END FROM ParameterPrice ORDER BY id DESC "
                          "LIMIT 1), ") +
           QString::number(defaultLockExpiryMinutes) + QStringLiteral("))");
}

} // namespace

Result<int> lockExpiryMinutes(const QSqlDatabase &db)
{
    auto seconds = sql::scalar(db, QStringLiteral("SELECT ") + expirySecondsSql());
    if (!seconds)
        return Result<int>::failure(seconds.error());
    return static_cast<int>(seconds->toLongLong() / 60);
}

Result<LockClaim> PR_TempTable_Zvne(const QSqlDatabase &db, const QString &zvcode,
                                    const QString &oper_zv, const LockClaimant &claimant)
{
    if (zvcode.trimmed().isEmpty())
        return lockFailure(QStringLiteral("没有业务单号,不能打开单据！"));
    if (claimant.token.isEmpty())
        return lockFailure(QStringLiteral("程序标识为空,不能锁定单据！"));
    const QString now = epochNowSql(engineOf(db));

    // A taken key makes the insert do nothing instead of failing, so that a claim made inside a
    // caller's transaction never aborts it (PostgreSQL ends a transaction at any failed
    // statement). The unique key on (zvcode, oper_zv) decides between clients claiming at once.
    const QString insert =
        QStringLiteral(
            "INSERT INTO TempTable (zvcode, oper_zv, myip, token, claimed, oper_no, oper_name) "
            "VALUES (?, ?, ?, ?, ") +
        now + QStringLiteral(", ?, ?) ON CONFLICT DO NOTHING");
    const QVariantList insertValues = {zvcode,         keyText(oper_zv), claimant.myip,
                                       claimant.token, claimant.oper_no, claimant.oper_name};

    // Taking the lock over is one conditional update: of several clients finding the same stale
    // lock, only the first one's condition still holds when it writes.
    QString takeOver = QStringLiteral("UPDATE TempTable SET myip = ?, token = ?, claimed = ") +
                       now +
                       QStringLiteral(", oper_no = ?, oper_name = ? "
                                      "WHERE zvcode = ? AND oper_zv = ? AND (token = ?");
    const QVariantList takeOverValues = {claimant.myip,      claimant.token, claimant.oper_no,
                                         claimant.oper_name, zvcode,         oper_zv,
                                         claimant.token};
    takeOver += QStringLiteral(" OR COALESCE(claimed, 0) < ") + now + QStringLiteral(" - ") +
                expirySecondsSql() + u')';

    for (int attempt = 0; attempt < lockAttempts; ++attempt) {
        auto inserted = sql::affected(db, insert, insertValues);
        if (!inserted)
            return lockFailure(inserted.error());
        if (*inserted > 0)
            return LockClaim();
        auto taken = sql::affected(db, takeOver, takeOverValues);
        if (!taken)
            return lockFailure(taken.error());
        if (*taken > 0)
            return LockClaim();
        auto holder = currentHolder(db, zvcode, oper_zv);
        if (!holder)
            return lockFailure(holder.error());
        if (holder->has_value())
            return **holder;
        // Released between the statements: claim it afresh.
    }
    return lockFailure(
        QStringLiteral("单据【%1】正被其他用户频繁打开和关闭,请稍后再试！").arg(zvcode));
}

Result<LockClaim> renewLock(const QSqlDatabase &db, const QString &zvcode, const QString &oper_zv,
                            const QString &token)
{
    if (token.isEmpty())
        return lockFailure(QStringLiteral("程序标识为空,不能锁定单据！"));
    auto renewed = sql::affected(
        db,
        QStringLiteral("UPDATE TempTable SET claimed = ") + epochNowSql(engineOf(db)) +
            QStringLiteral(" WHERE zvcode = ? AND oper_zv = ? AND token = ?"),
        {zvcode, oper_zv, token});
    if (!renewed)
        return lockFailure(renewed.error());
    if (*renewed > 0)
        return LockClaim();
    auto holder = currentHolder(db, zvcode, oper_zv);
    if (!holder)
        return lockFailure(holder.error());
    if (holder->has_value())
        return **holder;
    LockClaim nobody;
    nobody.i_out = 1;
    return nobody;
}

QString lockHeldElsewhereSql(const QSqlDatabase &db, const QString &header)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM TempTable t WHERE t.zvcode = ") + header +
           QStringLiteral(".zvcode AND t.oper_zv = ") + header +
           QStringLiteral(".oper_zv AND t.token <> ? AND COALESCE(t.claimed, 0) >= ") +
           epochNowSql(engineOf(db)) + QStringLiteral(" - ") + expirySecondsSql() + u')';
}

Status dropLeftLock(const QSqlDatabase &db, const QString &zvcode, const QString &oper_zv,
                    const QString &token)
{
    return Status::from(sql::exec(db,
                                  QStringLiteral("DELETE FROM TempTable WHERE zvcode = ? AND "
                                                 "oper_zv = ? AND (token = ? OR "
                                                 "COALESCE(claimed, 0) < ") +
                                      epochNowSql(engineOf(db)) + QStringLiteral(" - ") +
                                      expirySecondsSql() + QStringLiteral(")"),
                                  {zvcode, oper_zv, token}));
}

Status PR_TempTable_Delete(const QSqlDatabase &db, const QString &zvcode, const QString &oper_zv,
                           const QString &token)
{
    return Status::from(sql::exec(db,
                                  QStringLiteral("DELETE FROM TempTable "
                                                 "WHERE zvcode = ? AND oper_zv = ? AND token = ?"),
                                  {zvcode, oper_zv, token}));
}

// --- money accounts -----------------------------------------------------------------------

Status PR_Money_ZMJE(const QSqlDatabase &db, double je, const QString &mc, const Writer &writer,
                     const QString &bz)
{
    if (mc.trimmed().isEmpty())
        return {};
    if (!dialect::withinBounds(je))
        return Status::failure(QStringLiteral("收支帐户【%1】的记帐金额无效：").arg(mc) +
                               dialect::outOfBoundsMessage());
    const double amount = dialect::round2(je);
    const QString accountKind = QStringLiteral("收支帐户");
    const auto oneAccount = [&](qsizetype found) -> Status {
        if (found == 0)
            return Status::failure(
                QStringLiteral("收支帐户【%1】不存在,请在数据字典中添加！").arg(mc));
        if (found > 1)
            return Status::failure(
                QStringLiteral("收支帐户【%1】在数据字典中有%2个,请先修改重名的帐户！")
                    .arg(mc)
                    .arg(found));
        return {};
    };
    if (dialect::toCents(amount) == 0) {
        auto found = sql::scalar(db,
                                 QStringLiteral("SELECT count(*) FROM DataDictionary "
                                                "WHERE lb = ? AND mc = ? AND oper_zv = ?"),
                                 {accountKind, mc, writer.oper_zv});
        if (!found)
            return Status::failure(found.error());
        return oneAccount(found->toInt());
    }
    return inTransaction(db, [&]() -> Status {
        // One statement adds the amount to the stored balance (relative, so that postings from
        // several computers add up), keeps it in whole cents and gives the balance it left. An
        // account name held by several accounts changes them all here, and the failure below
        // undoes that with the rest of the transaction.
        const QString balance =
            dialect::round2Sql(engineOf(db), QStringLiteral("COALESCE(zmje, 0) + ?"));
        QVariantList values(balance.count(u'?'), amount);
        values << accountKind << mc << writer.oper_zv;
        auto accounts = sql::exec(db,
                                  QStringLiteral("UPDATE DataDictionary SET zmje = ") + balance +
                                      QStringLiteral(" WHERE lb = ? AND mc = ? AND oper_zv = ? "
                                                     "RETURNING id, zmje"),
                                  values);
        if (!accounts)
            return Status::failure(accounts.error());
        QList<std::pair<qint64, double>> changed;
        while (accounts->next())
            changed.append({accounts->value(0).toLongLong(), accounts->value(1).toDouble()});
        if (Status s = oneAccount(changed.size()); !s)
            return s;
        return Status::from(sql::exec(
            db,
            QStringLiteral(
                "INSERT INTO MoneyJournal (zh_id, mc, je, zmje, bz, oper_zv, oper_no, oper_name) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {changed.front().first, mc, amount, changed.front().second, bz, writer.oper_zv,
             writer.oper_no, writer.oper_name}));
    });
}

// --- damage and warehouse transfer --------------------------------------------------------

namespace {

// Takes `quantity` off the stock row and adds it to the row's running total `totalColumn`
// (a program constant), both relative to the stored values. With `whileHeld` only a row that
// still holds at least the quantity is changed; `taken` then tells whether it was.
Status moveOutOfStock(const QSqlDatabase &db, double quantity, qint64 id,
                      const QString &totalColumn, bool whileHeld = false, bool *taken = nullptr)
{
    if (!dialect::withinBounds(quantity))
        return Status::failure(dialect::outOfBoundsMessage());
    QVariantList values{quantity, quantity, id};
    QString statement = QStringLiteral("UPDATE Stock SET sl = COALESCE(sl, 0) - ?, ") +
                        totalColumn + QStringLiteral(" = COALESCE(") + totalColumn +
                        QStringLiteral(", 0) + ? WHERE id = ?");
    if (whileHeld) {
        statement += QStringLiteral(" AND COALESCE(sl, 0) >= ?");
        values << quantity;
    }
    auto changed = sql::affected(db, statement, values);
    if (!changed)
        return Status::failure(changed.error());
    if (*changed == 0 && whileHeld) {
        auto exists =
            sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM Stock WHERE id = ?"), {id});
        if (!exists)
            return Status::failure(exists.error());
        if (exists->toInt() > 0) {
            *taken = false;
            return {};
        }
    }
    if (*changed == 0)
        return Status::failure(
            QStringLiteral("库存中没有这条配件记录(编号%1),可能已被删除！").arg(id));
    if (taken)
        *taken = true;
    return {};
}

Result<bool> takeWhileHeld(const QSqlDatabase &db, double quantity, qint64 id,
                           const QString &totalColumn)
{
    bool taken = false;
    if (Status s = moveOutOfStock(db, quantity, id, totalColumn, true, &taken); !s)
        return Result<bool>::failure(s.error());
    return taken;
}

} // namespace

Status PR_Stock_Pjbs(const QSqlDatabase &db, double sl_bs, qint64 id)
{
    return moveOutOfStock(db, sl_bs, id, QStringLiteral("sl_hjs"));
}

Status PR_Stock_Pjtc(const QSqlDatabase &db, double sl_tc, qint64 id)
{
    return moveOutOfStock(db, sl_tc, id, QStringLiteral("sl_tcs"));
}

Result<bool> PR_Stock_Pjbs_WhileHeld(const QSqlDatabase &db, double sl_bs, qint64 id)
{
    return takeWhileHeld(db, sl_bs, id, QStringLiteral("sl_hjs"));
}

Result<bool> PR_Stock_Pjtc_WhileHeld(const QSqlDatabase &db, double sl_tc, qint64 id)
{
    return takeWhileHeld(db, sl_tc, id, QStringLiteral("sl_tcs"));
}

// --- customers and suppliers --------------------------------------------------------------

namespace {

Status recordParty(const QSqlDatabase &db, const QString &table, const Party &p,
                   const QString &blankNameMessage)
{
    if (p.P_khmc.trimmed().isEmpty())
        return Status::failure(blankNameMessage);
    // One statement records the party. The unique key on (oper_zv, khmc) turns the insert of a
    // name already recorded, by this client earlier or by another one at this very moment, into
    // an update of that record instead of a failure (which would also abort a caller's
    // transaction on PostgreSQL). An existing record keeps its values: only what it lacks is
    // filled in, and only then is it marked as changed by this user.
    const QList<std::pair<QString, QString>> given = {
        {QStringLiteral("khmc_jm"), p.P_khmc_jm},
        {QStringLiteral("khmc_wbjm"), p.P_khmc_wbjm},
        {QStringLiteral("lxr"), p.P_lxr},
        {QStringLiteral("lxdh"), p.P_lxdh},
    };
    QStringList sets;
    QStringList lacking;
    for (const auto &[column, value] : given) {
        if (value.trimmed().isEmpty())
            continue;
        const QString blank =
            QStringLiteral("COALESCE(") + table + u'.' + column + QStringLiteral(", '') = ''");
        sets << column + QStringLiteral(" = CASE WHEN ") + blank +
                    QStringLiteral(" THEN excluded.") + column + QStringLiteral(" ELSE ") + table +
                    u'.' + column + QStringLiteral(" END");
        lacking << blank;
    }
    QString onConflict = QStringLiteral(" ON CONFLICT (oper_zv, khmc) DO NOTHING");
    if (!sets.isEmpty())
        onConflict = QStringLiteral(" ON CONFLICT (oper_zv, khmc) DO UPDATE SET ") +
                     sets.join(QStringLiteral(", ")) +
                     QStringLiteral(", oper_no = excluded.oper_no, oper_name = excluded.oper_name "
                                    "WHERE ") +
                     lacking.join(QStringLiteral(" OR "));
    return Status::from(sql::exec(
        db,
        QStringLiteral("INSERT INTO ") + table +
            QStringLiteral(" (khmc, khmc_jm, khmc_wbjm, lxr, lxdh, oper_zv, oper_no, oper_name) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?)") +
            onConflict,
        {p.P_khmc, p.P_khmc_jm, p.P_khmc_wbjm, p.P_lxr, p.P_lxdh, keyText(p.P_oper_zv), p.P_oper_no,
         p.P_oper_name}));
}

} // namespace

Status PR_Customer(const QSqlDatabase &db, const Party &party)
{
    return recordParty(db, QStringLiteral("Customer"), party,
                       QStringLiteral("【客户名称】不能为空！"));
}

Status PR_Supplier(const QSqlDatabase &db, const Party &party)
{
    return recordParty(db, QStringLiteral("Supplier"), party,
                       QStringLiteral("【供应商名称】不能为空！"));
}

// --- sales-price look-ups -----------------------------------------------------------------

namespace {

// Lines of the customer's documents of the shop, joined to their headers, limited to the
// document kinds (number prefixes) and header states given (program constants).
QString customerLines(const QString &columns, const QString &kinds, const QString &states)
{
    return QStringLiteral("SELECT ") + columns +
           QStringLiteral(" FROM SalesList l INNER JOIN Sales h ON h.zvcode = l.zvcode AND "
                          "h.oper_zv = l.oper_zv"
                          " WHERE h.oper_zv = ? AND h.khmc = ? AND substr(h.zvcode, 1, 2) IN (") +
           kinds + QStringLiteral(") AND h.kd_bs IN (") + states + u')';
}

// Documents that sell: sales orders, pre-sales, transfers out.
const QString sellingKinds = QStringLiteral("'XS', 'YS', 'DB'");
// Settled documents, whether or not their stock has moved yet.
const QString settledStates = QStringLiteral("'2', '3', '4'");
const QString newestFirst = QStringLiteral(" ORDER BY h.zvdate DESC, l.id DESC");

Result<Rows> allRows(const QSqlDatabase &db, const QString &statement, const QVariantList &values)
{
    auto q = sql::exec(db, statement, values);
    if (!q)
        return Result<Rows>::failure(q.error());
    Rows rows;
    while (q->next())
        rows << q->record();
    return rows;
}

// "column matches text": equal, or containing it, ignoring the case of Latin letters.
QString matches(Engine engine, const QString &column, bool exact)
{
    return exact ? QStringLiteral("upper(") + column + QStringLiteral(") = upper(?)")
                 : dialect::likeCondition(engine, column);
}

QString pattern(const QString &text, bool exact)
{
    return exact ? text : dialect::containsPattern(text);
}

} // namespace

Result<double> PR_SalesList_XSDJ(const QSqlDatabase &db, const QString &oper_zv,
                                 const QString &khmc, qint64 glid_kc)
{
    auto price = sql::scalar(db,
                             customerLines(QStringLiteral("l.xsdj"), sellingKinds, settledStates) +
                                 QStringLiteral(" AND l.glid_kc = ?") + newestFirst +
                                 QStringLiteral(" LIMIT 1"),
                             {oper_zv, khmc, glid_kc});
    if (!price)
        return Result<double>::failure(price.error());
    return price->toDouble();
}

Result<Rows> PR_SalesList_CJG(const QSqlDatabase &db, const QString &oper_zv, const QString &khmc,
                              qint64 glid_kc)
{
    const QString columns = QStringLiteral(
        "CASE substr(h.zvcode, 1, 2) WHEN 'YS' THEN '预售单' WHEN 'BJ' THEN '报价单' "
        "WHEN 'DB' THEN '销售调拨单' ELSE '销售单' END AS jgms, l.xsdj, h.zvcode, h.zvdate");
    return allRows(db,
                   customerLines(columns, sellingKinds + QStringLiteral(", 'BJ'"), settledStates) +
                       QStringLiteral(" AND l.glid_kc = ?") + newestFirst,
                   {oper_zv, khmc, glid_kc});
}

Result<Rows> PR_SalesList_LSCX(const QSqlDatabase &db, const QString &oper_zv, const QString &khmc,
                               const PartFilter &pjbmmc)
{
    const Engine engine = engineOf(db);
    QString statement = customerLines(
        QStringLiteral(
            "l.id, h.zvdate, l.zvcode, h.khmc, h.lxdh, l.pjbm, l.pjmc, l.cx, l.cd, l.sl, l.jhdj, "
            "l.jhje, l.xsdj, l.xsje, l.kddj, l.kdje, l.dw, l.ck, l.hw, l.pjgg, l.pjbz"),
        sellingKinds + QStringLiteral(", 'XT'"), QStringLiteral("'3', '4'"));
    QVariantList values = {oper_zv, khmc};
    if (const QString name = pjbmmc.pjmc.trimmed(); !name.isEmpty()) {
        statement +=
            QStringLiteral(" AND (") + matches(engine, QStringLiteral("l.pjmc"), pjbmmc.exact) +
            QStringLiteral(" OR ") + matches(engine, QStringLiteral("l.pjmc_jm"), pjbmmc.exact) +
            QStringLiteral(" OR ") + matches(engine, QStringLiteral("l.pjmc_wbjm"), pjbmmc.exact) +
            u')';
        const QString p = pattern(name, pjbmmc.exact);
        values << p << p << p;
    }
    if (const QString code = pjbmmc.pjbm.trimmed(); !code.isEmpty()) {
        statement +=
            QStringLiteral(" AND ") + matches(engine, QStringLiteral("l.pjbm"), pjbmmc.exact);
        values << pattern(code, pjbmmc.exact);
    }
    return allRows(db, statement + QStringLiteral(" ORDER BY l.id DESC"), values);
}

} // namespace procedures
