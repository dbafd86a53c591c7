#pragma once

#include "Result.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

class Session;

// One ordinary user of the shop as the users window lists it.
struct UserRow
{
    int id = 0;
    QString DM;
    QString MC;
    QString GLY_YESNO;  // "√" / "×"
    QString SYXT_YESNO; // "√" / "×"
    QString BZ;
    QString QX;
};

// What the add/edit dialog hands over.
struct UserInput
{
    QString DM;
    QString MC;
    QString MM;
    QString MM_QR;
    QString BZ;
    bool GLY_YESNO = false;
    bool SYXT_YESNO = true;
};

// The result of saving a user or changing a password: saved, refused with a message for the
// user (and the field to go back to), or failed in the database.
struct UserOutcome
{
    enum Kind
    {
        Saved,
        Refused,
        Failed
    };
    enum Field
    {
        None,
        Code,            // DM
        Name,            // MC
        Password,        // MM / the new password
        CurrentPassword, // the change-password window's current password
    };
    Kind kind = Saved;
    QString message;
    Field focus = None;
    bool clearPasswords = false; // empty both password fields (MM and MM_QR, new and confirmation)
    int id = 0;                  // the saved row
    // The saved user is the logged-in one: CurrentUserCode and CurrentUserName now follow the
    // row (the main window should refresh what it shows of the user).
    bool loggedInUser = false;

    bool saved() const { return kind == Saved; }
    static UserOutcome refused(QString message, Field focus, bool clearPasswords = false);
    static UserOutcome failed(QString message);
};

// Users of the working account set and their rights: the operations behind the users window,
// its add/edit dialog and the change-password window. Only ordinary users ("*N*") of the shop
// are listed and changed; the hidden super administrator is never touched here.
class UserAdmin
{
public:
    explicit UserAdmin(Session &session);

    // The shop's ordinary users, oldest first (the password column is never read).
    Result<QList<UserRow>> list() const;
    // The same list as a statement with its bound values, for grids.
    struct ListQuery
    {
        QString statement;
        QVariantList values;
    };
    ListQuery listQuery() const;

    UserOutcome add(const UserInput &input);
    // Modifies the user `id`; blank password fields keep the stored password.
    UserOutcome modify(int id, const UserInput &input);
    Status remove(int id);

    // Gives the user `id` exactly the ticked right codes: stores their rights text (each code
    // between asterisks, comma-separated, in the order of the right-code table; empty when none
    // is ticked) and returns it. Refused unless the logged-in user holds the right to set rights
    // ("zv10").
    Result<QString> saveRights(int id, const QSet<QString> &tickedCodes);

    // Changes the password of the logged-in user (CurrentUserName).
    UserOutcome changePassword(const QString &current, const QString &newPassword,
                               const QString &confirmation);

private:
    UserOutcome save(int id, const UserInput &input);

    Session &m_session;
};
