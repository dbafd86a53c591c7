/*
 * Lists, adds, changes and removes the shop's ordinary users, stores their rights, and changes the
 * logged-in user's password. add() and modify() both lead to save(), which checks the input,
 * hashes the password, then tests for duplicates and writes inside one transaction. Problems the
 * user can correct come back as Refused with a field to return to, while database errors come back
 * as Failed. The session's globals supply the shop, the operator recorded on each row and the
 * rights checked, and save() updates them when users rename themselves.
 */
#include "UserAdmin.h"

#include "Passwords.h"
#include "Pinyin.h"
#include "RightCodes.h"
#include "Rights.h"
#include "Session.h"
#include "Sql.h"
#include "Transaction.h"

#include <optional>

namespace {

const QString kOrdinary = QStringLiteral("*N*");
const QString kYes = QStringLiteral("√");
const QString kNo = QStringLiteral("×");

QString flag(bool ticked)
{
    return ticked ? kYes : kNo;
}

} // namespace

UserOutcome UserOutcome::refused(QString message, Field focus, bool clearPasswords)
{
    UserOutcome o;
    o.kind = Refused;
    o.message = std::move(message);
    o.focus = focus;
    o.clearPasswords = clearPasswords;
    return o;
}

UserOutcome UserOutcome::failed(QString message)
{
    UserOutcome o;
    o.kind = Failed;
    o.message = std::move(message);
    return o;
}

UserAdmin::UserAdmin(Session &session) : m_session(session) {}

// list() reads these columns by position, so a change to their order must be made there too. The
// hash column MM is left out on purpose of display, while QX comes along for the rights.
UserAdmin::ListQuery UserAdmin::listQuery() const
{
    return {QStringLiteral("SELECT id, DM, MC, GLY_YESNO, SYXT_YESNO, BZ, QX FROM TableUsers "
                           "WHERE oper_zv = ? AND CJGLY_BS = ? ORDER BY id"),
            {m_session.globals().ShopCode, kOrdinary}};
}

Result<QList<UserRow>> UserAdmin::list() const
{
    const ListQuery query = listQuery();
    auto q = sql::exec(m_session.db(), query.statement, query.values);
    if (!q)
        return Result<QList<UserRow>>::failure(q.error());
    QList<UserRow> rows;
    while (q->next()) {
        UserRow r;
        r.id = q->value(0).toInt();
        r.DM = q->value(1).toString();
        r.MC = q->value(2).toString();
        r.GLY_YESNO = q->value(3).toString();
        r.SYXT_YESNO = q->value(4).toString();
        r.BZ = q->value(5).toString();
        r.QX = q->value(6).toString();
        rows.append(r);
    }
    return rows;
}

UserOutcome UserAdmin::add(const UserInput &input)
{
    return save(0, input);
}

UserOutcome UserAdmin::modify(int id, const UserInput &input)
{
    return save(id, input);
}

// Adds when `id` is 0 and otherwise changes that row, so modify() must be given the id of a stored
// user. Code, name and passwords are trimmed first, which makes a password of blanks count as
// empty: refused when adding, "keep the stored one" when modifying.
UserOutcome UserAdmin::save(int id, const UserInput &input)
{
    const bool adding = id == 0;
    const QString dm = input.DM.trimmed();
    const QString mc = input.MC.trimmed();
    const QString mm = input.MM.trimmed();
    const QString mmConfirm = input.MM_QR.trimmed();

    if (mc.isEmpty())
        return UserOutcome::refused(QStringLiteral("【用户名称】不能为空！"), UserOutcome::Name);
    if (adding && mm.isEmpty())
        return UserOutcome::refused(QStringLiteral("【用户密码】不能为空！"),
                                    UserOutcome::Password);
    // Also catches a change where just one of the two password fields is filled in.
    if (mm != mmConfirm)
        return UserOutcome::refused(QStringLiteral("【用户密码】和【确认密码】不一致！"),
                                    UserOutcome::Password, true);

    const Globals &g = m_session.globals();
    const QSqlDatabase db = m_session.db();

    // Codes and names are unique in the shop across every user, the hidden one included.
    auto duplicate = [&]() -> std::optional<UserOutcome> {
        // `id <> ?` leaves out the row being modified, so saving a user with code and name
        // unchanged isn't refused as a duplicate of itself.
        auto sameCode = sql::scalar(
            db,
            QStringLiteral(
                "SELECT COUNT(*) FROM TableUsers WHERE oper_zv = ? AND DM = ? AND id <> ?"),
            {g.ShopCode, dm, id});
        if (!sameCode)
            return UserOutcome::failed(sameCode.error());
        if (sameCode->toInt() > 0)
            return UserOutcome::refused(QStringLiteral("【用户代码】己存在,请重新输入！"),
                                        UserOutcome::Code);
        auto sameName = sql::scalar(
            db,
            QStringLiteral(
                "SELECT COUNT(*) FROM TableUsers WHERE oper_zv = ? AND MC = ? AND id <> ?"),
            {g.ShopCode, mc, id});
        if (!sameName)
            return UserOutcome::failed(sameName.error());
        if (sameName->toInt() > 0)
            return UserOutcome::refused(QStringLiteral("【用户名称】己存在,请重新输入！"),
                                        UserOutcome::Name);
        return std::nullopt;
    };

    // Hashing takes a moment: done before the write.
    const QString hash = mm.isEmpty() ? QString() : password_hash(mm);

    UserOutcome outcome;
    outcome.id = id;
    const Status written = inTransaction(db, [&]() -> Status {
        // The whole outcome is kept aside because the Status that ends the transaction carries
        // only a message, without the kind or the field to return to.
        if (auto refusal = duplicate()) {
            outcome = *refusal;
            return Status::failure(refusal->message);
        }
        QVariantList values = {dm, mc, pinyin_initials(mc)};
        QString statement;
        if (adding) {
            statement = QStringLiteral(
                "INSERT INTO TableUsers (DM, MC, MC_JM, SYXT_YESNO, GLY_YESNO, BZ, oper_zv, "
                "oper_no, oper_name, "
                "MM, CJGLY_BS, QX) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id");
            // The values follow the column list: the three already in the list, then these nine. A
            // new user is always of the ordinary kind and starts with an empty rights text; rights
            // are given later through saveRights().
            values << flag(input.SYXT_YESNO) << flag(input.GLY_YESNO) << input.BZ << g.ShopCode
                   << g.CurrentUserCode << g.CurrentUserName << hash << kOrdinary << QString();
            auto q = sql::exec(db, statement, values);
            if (!q)
                return Status::failure(q.error());
            if (!q->next())
                return Status::failure(QStringLiteral("新用户的编号未能取回。"));
            // The caller learns the new row's id from here; until then the outcome holds 0.
            outcome.id = q->value(0).toInt();
            return {};
        }
        // The old code and name must be read before the UPDATE replaces them, since they are what
        // is compared with the session. Both have to match: with "01" and "Li" logged in, a row
        // holding "01" and "Wang" isn't taken for the logged-in user.
        auto before =
            sql::exec(db, QStringLiteral("SELECT DM, MC FROM TableUsers WHERE id = ?"), {id});
        if (!before)
            return Status::failure(before.error());
        outcome.loggedInUser = before->next() && before->value(0).toString() == g.CurrentUserCode &&
                               before->value(1).toString() == g.CurrentUserName;
        statement = QStringLiteral(
            "UPDATE TableUsers SET DM = ?, MC = ?, MC_JM = ?, SYXT_YESNO = ?, GLY_YESNO = ?, "
            "BZ = ?, oper_zv = ?, oper_no = ?, oper_name = ?");
        values << flag(input.SYXT_YESNO) << flag(input.GLY_YESNO) << input.BZ << g.ShopCode
               << g.CurrentUserCode << g.CurrentUserName;
        // An empty hash means the password fields were blank, so MM stays out of the statement.
        // The placeholder and its value are added together, after the nine SET values and before
        // the three of the WHERE clause, to keep the binding order right.
        if (!hash.isEmpty()) {
            statement += QStringLiteral(", MM = ?");
            values << hash;
        }
        statement += QStringLiteral(" WHERE id = ? AND oper_zv = ? AND CJGLY_BS = ?");
        values << id << g.ShopCode << kOrdinary;
        auto changed = sql::affected(db, statement, values);
        if (!changed)
            return Status::failure(changed.error());
        // The UPDATE itself succeeds without touching a row when the id is gone, belongs to
        // another shop or isn't an ordinary user, so the count has to be checked.
        if (*changed == 0)
            return Status::failure(QStringLiteral("该用户已不存在,可能已被其他用户删除！"));
        return {};
    });
    // A refusal also made `written` fail; testing it first keeps its message and field from being
    // turned into a database failure.
    if (outcome.kind == UserOutcome::Refused)
        return outcome;
    if (!written) {
        // Another computer may have taken the code or name between the check and the write.
        if (auto refusal = duplicate(); refusal && refusal->kind == UserOutcome::Refused)
            return *refusal;
        return UserOutcome::failed(written.error());
    }
    // Reached only after the transaction succeeded, so a failed save leaves the session's user as
    // it was.
    if (outcome.loggedInUser) {
        // Renaming oneself: later look-ups by the logged-in name (rights, password) find the row.
        m_session.globals().CurrentUserCode = dm;
        m_session.globals().CurrentUserName = mc;
    }
    return outcome;
}

// Removing an id that matches no ordinary user of the shop counts as success, unlike modify(),
// because the number of deleted rows isn't looked at.
Status UserAdmin::remove(int id)
{
    return Status::from(sql::exec(
        m_session.db(),
        QStringLiteral("DELETE FROM TableUsers WHERE id = ? AND oper_zv = ? AND CJGLY_BS = ?"),
        {id, m_session.globals().ShopCode, kOrdinary}));
}

Result<QString> UserAdmin::saveRights(int id, const QSet<QString> &tickedCodes)
{
    // Tested against the rights text held in the session, not read again from the table.
    if (!right_held(m_session.globals().UserRights, QStringLiteral("zv10")))
        return Result<QString>::failure(QStringLiteral("您没有设置【用户权限】的权限！"));
    const QString text = rights_text(tickedCodes);
    auto changed = sql::affected(
        m_session.db(),
        QStringLiteral(
            "UPDATE TableUsers SET QX = ? WHERE id = ? AND oper_zv = ? AND CJGLY_BS = ?"),
        {text, id, m_session.globals().ShopCode, kOrdinary});
    if (!changed)
        return Result<QString>::failure(changed.error());
    if (*changed == 0)
        return Result<QString>::failure(QStringLiteral("该用户已不存在,可能已被其他用户删除！"));
    // The stored text goes back to the caller; the session's own UserRights are left alone, even
    // when `id` is the logged-in user.
    return text;
}

UserOutcome UserAdmin::changePassword(const QString &current, const QString &newPassword,
                                      const QString &confirmation)
{
    if (newPassword != confirmation)
        return UserOutcome::refused(QStringLiteral("您两次输入的密码不一致,请重新输入！"),
                                    UserOutcome::Password, true);
    // A blank password could never be typed at the login again.
    if (newPassword.isEmpty())
        return UserOutcome::refused(QStringLiteral("【新密码】不能为空！"), UserOutcome::Password);

    const Globals &g = m_session.globals();
    auto row =
        sql::exec(m_session.db(),
                  QStringLiteral("SELECT id, MM FROM TableUsers WHERE oper_zv = ? AND MC = ?"),
                  {g.ShopCode, g.CurrentUserName});
    if (!row)
        return UserOutcome::failed(row.error());
    // next() must run first to stand on the row. A missing user and a wrong password get the same
    // answer. `current` is compared as typed, without trimming.
    if (!row->next() || !password_verify(row->value(1).toString(), current))
        return UserOutcome::refused(QStringLiteral("您输入的密码不正确,请重新输入！"),
                                    UserOutcome::CurrentPassword);
    const int id = row->value(0).toInt();
    // Written by the id of the row whose hash was just verified, so no other row is changed.
    auto written =
        sql::exec(m_session.db(), QStringLiteral("UPDATE TableUsers SET MM = ? WHERE id = ?"),
                  {password_hash(newPassword), id});
    if (!written)
        return UserOutcome::failed(written.error());
    UserOutcome saved;
    saved.id = id;
    return saved;
}
