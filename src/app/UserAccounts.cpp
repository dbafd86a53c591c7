/*
 * Answers who may log in to a shop's account set, checks passwords against the stored hashes, and
 * creates the first two users of a new installation. A login runs in two steps: check_login() only
 * reads and returns the matching user, then apply_login() writes that user into the globals.
 * Queries on TableUsers are limited to the shop in Globals::ShopCode, so that must be set first.
 * The marks in CJGLY_BS keep ordinary users apart from the hidden super administrator, whose
 * password doubles as the maintenance password.
 */
#include "UserAccounts.h"

#include "Globals.h"
#include "Passwords.h"
#include "Pinyin.h"
#include "RightCodes.h"
#include "Sql.h"
#include "Transaction.h"

namespace {

// These marks are compared with and written to the table as text, so changing one would stop
// existing rows from matching.
const QString kYes = QStringLiteral("√");
const QString kOrdinary = QStringLiteral("*N*");
const QString kSuper = QStringLiteral("*Y*");

// Three answers besides a query error: no value when the shop has no super administrator, false
// when there is one but the text doesn't fit, true when it fits. check_maintenance_password()
// needs the first two kept apart, because only a missing administrator lets it ask the registry.
// With several such rows, a match on one is enough.
Result<std::optional<bool>> superAdministratorMatches(const QSqlDatabase &db,
                                                      const Globals &globals, const QString &text)
{
    auto q = sql::exec(
        db, QStringLiteral("SELECT MM FROM TableUsers WHERE CJGLY_BS = ? AND oper_zv = ?"),
        {kSuper, globals.ShopCode});
    if (!q)
        return Result<std::optional<bool>>::failure(q.error());
    bool found = false;
    bool match = false;
    while (q->next()) {
        found = true;
        if (password_verify(q->value(0).toString(), text))
            match = true;
    }
    if (!found)
        return std::optional<bool>();
    return std::optional<bool>(match);
}

} // namespace

Result<QStringList> login_user_names(const QSqlDatabase &db, const Globals &globals)
{
    auto q =
        sql::exec(db,
                  QStringLiteral("SELECT MC FROM TableUsers WHERE SYXT_YESNO = ? AND CJGLY_BS = ? "
                                 "AND oper_zv = ? ORDER BY id"),
                  {kYes, kOrdinary, globals.ShopCode});
    if (!q)
        return Result<QStringList>::failure(q.error());
    QStringList names;
    while (q->next())
        names << q->value(0).toString();
    return names;
}

// The query doesn't filter on CJGLY_BS, which is how the super administrator can log in by typing
// his name. A wrong password and an unknown name both give an empty value rather than a failure.
Result<std::optional<LoginUser>> check_login(const QSqlDatabase &db, const Globals &globals,
                                             const QString &name, const QString &password)
{
    using R = Result<std::optional<LoginUser>>;
    auto q =
        sql::exec(db,
                  QStringLiteral("SELECT DM, MC, QX, GLY_YESNO, CJGLY_BS, MM FROM TableUsers "
                                 "WHERE MC = ? AND SYXT_YESNO = ? AND oper_zv = ? ORDER BY id"),
                  {name, kYes, globals.ShopCode});
    if (!q)
        return R::failure(q.error());
    while (q->next()) {
        // Names may repeat in the result: each row is tried in id order and the first whose hash
        // fits wins, so a mismatch moves on instead of ending the login.
        if (!password_verify(q->value(5).toString(), password))
            continue;
        LoginUser u;
        u.code = q->value(0).toString();
        u.name = q->value(1).toString();
        u.rights = q->value(2).toString();
        u.mayChangeOthersDocs = q->value(3).toString() == kYes;
        u.superAdministrator = q->value(4).toString() == kSuper;
        return std::optional<LoginUser>(u);
    }
    return std::optional<LoginUser>();
}

void apply_login(Globals &globals, const LoginUser &user)
{
    globals.CurrentUserCode = user.code;
    globals.CurrentUserName = user.name;
    globals.UserRights = user.rights;
    // The flag is turned round: a user marked "√" in GLY_YESNO gets OwnDocsOnly = false, and any
    // other text there gives true.
    globals.OwnDocsOnly = !user.mayChangeOthersDocs;
}

// Reads QX afresh, so a change saved since the login is seen; it looks the user up by
// CurrentUserName, which must therefore follow a rename.
Result<QString> current_user_rights(const QSqlDatabase &db, const Globals &globals)
{
    auto v = sql::scalar(
        db,
        QStringLiteral("SELECT QX FROM TableUsers WHERE MC = ? AND CJGLY_BS = ? AND oper_zv = ? "
                       "ORDER BY id LIMIT 1"),
        {globals.CurrentUserName, kOrdinary, globals.ShopCode});
    if (!v)
        return Result<QString>::failure(v.error());
    return v->toString();
}

Result<AccountSetRow> built_in_account_set(const QSqlDatabase &db)
{
    auto q = sql::exec(db,
                       QStringLiteral("SELECT ztmc, sjkmc, ztconn, sjkbs FROM SystemAccountSet "
                                      "WHERE sjkmc = ? AND sjkbs = ? ORDER BY id LIMIT 1"),
                       {QString::fromLatin1(TData::kRegistryDatabase), QStringLiteral("ZVNE")});
    if (!q)
        return Result<AccountSetRow>::failure(q.error());
    // Unlike a login without a match, a missing registry row is reported as a failure with its own
    // message.
    if (!q->next())
        return Result<AccountSetRow>::failure(QStringLiteral("帐套登记中没有系统内置帐套"));
    AccountSetRow row;
    row.ztmc = q->value(0).toString();
    row.sjkmc = q->value(1).toString();
    row.ztconn = q->value(2).toString();
    row.sjkbs = q->value(3).toString();
    return row;
}

// Counts users of every kind, valid or not, so the hidden super administrator alone is enough for
// true.
Result<bool> has_users(const QSqlDatabase &db, const Globals &globals)
{
    auto n = sql::scalar(db, QStringLiteral("SELECT count(*) FROM TableUsers WHERE oper_zv = ?"),
                         {globals.ShopCode});
    if (!n)
        return Result<bool>::failure(n.error());
    return n->toInt() > 0;
}

QString super_administrator_code()
{
    return QStringLiteral("00");
}

QString super_administrator_name()
{
    return QStringLiteral("超级管理员");
}

Status create_first_users(const QSqlDatabase &db, const Globals &globals, const QString &name,
                          const QString &password, const QString &maintenancePassword)
{
    const QString userName = name.trimmed();
    if (userName.isEmpty())
        return Status::failure(QStringLiteral("【用户名称】不能为空！"));
    // The super administrator is created below under this name in the same shop, so the first user
    // can't take it.
    if (userName == super_administrator_name())
        return Status::failure(QStringLiteral("【用户名称】己存在,请重新输入！"));
    if (password.isEmpty())
        return Status::failure(QStringLiteral("【用户密码】不能为空！"));
    if (maintenancePassword.isEmpty())
        return Status::failure(QStringLiteral("【维护密码】不能为空！"));

    // Both inserts share this statement, so each list of twelve values must keep this column
    // order.
    const QString insert = QStringLiteral("INSERT INTO TableUsers (DM, MC, MC_JM, MM, SYXT_YESNO, "
                                          "GLY_YESNO, CJGLY_BS, QX, BZ, oper_zv, oper_no, "
                                          "oper_name) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    return inTransaction(db, [&]() -> Status {
        // Checked in the same transaction as the inserts, so that a failure of the second insert
        // doesn't leave the first user behind alone and block another attempt.
        auto any = has_users(db, globals);
        if (!any)
            return Status::failure(any.error());
        if (*any)
            return Status::failure(QStringLiteral("系统中已有用户"));
        const QString firstCode = QStringLiteral("01");
        auto first = sql::exec(db, insert,
                               {firstCode, userName, pinyin_initials(userName),
                                password_hash(password), kYes, kYes, kOrdinary, all_rights_text(),
                                QString(), globals.ShopCode, firstCode, userName});
        if (!first)
            return Status::from(first);
        // The super administrator gets an empty rights text, and both rows name the first user,
        // "01", as the one who entered them.
        auto super = sql::exec(db, insert,
                               {super_administrator_code(), super_administrator_name(),
                                pinyin_initials(super_administrator_name()),
                                password_hash(maintenancePassword), kYes, kYes, kSuper, QString(),
                                QString(), globals.ShopCode, firstCode, userName});
        return Status::from(super);
    });
}

Result<bool> check_maintenance_password(const QSqlDatabase &db, const Globals &globals,
                                        const QString &text, const QSqlDatabase &registry)
{
    if (text.isEmpty())
        return false;
    auto own = superAdministratorMatches(db, globals, text);
    if (!own)
        return Result<bool>::failure(own.error());
    // Once the account set has its own super administrator his answer is final: a wrong text
    // returns false here and the registry isn't asked.
    if (own->has_value())
        return **own;
    // The default argument is an invalid connection, meaning no fallback. A registry with the same
    // database name as `db` was already searched above.
    if (!registry.isValid() || registry.databaseName() == db.databaseName())
        return false;
    auto installationWide = superAdministratorMatches(registry, globals, text);
    if (!installationWide)
        return Result<bool>::failure(installationWide.error());
    return installationWide->value_or(false);
}
