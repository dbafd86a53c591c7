#pragma once

#include "Result.h"
#include "TData.h"

#include <QSqlDatabase>
#include <QStringList>

#include <optional>

struct Globals;

// Users of an account set as login sees them: who may log in, checking a login, and setting up
// the first users of a new installation.

// A user row as a successful login hands it over.
struct LoginUser
{
    QString code;                     // DM
    QString name;                     // MC
    QString rights;                   // QX
    bool mayChangeOthersDocs = false; // GLY_YESNO "√"
    bool superAdministrator = false;  // CJGLY_BS "*Y*"
};

// Names of the shop's valid ordinary users, in the order they were created (the login list; the
// hidden super administrator is never listed).
Result<QStringList> login_user_names(const QSqlDatabase &db, const Globals &globals);

// The valid user of the shop with this name whose stored hash matches the password; nothing when
// none does. The name is compared as typed.
Result<std::optional<LoginUser>> check_login(const QSqlDatabase &db, const Globals &globals,
                                             const QString &name, const QString &password);

// Makes `user` the logged-in user: CurrentUserCode, CurrentUserName, UserRights, OwnDocsOnly.
void apply_login(Globals &globals, const LoginUser &user);

// The rights of the logged-in user as they stand now: the rights text of the ordinary user of
// that name, or empty when there is none (the super administrator holds no menu rights).
Result<QString> current_user_rights(const QSqlDatabase &db, const Globals &globals);

// The built-in account set's registry row (database "zvqpdata", kind "ZVNE").
Result<AccountSetRow> built_in_account_set(const QSqlDatabase &db);

// Whether the account set has any user of the shop at all (a new installation has none).
Result<bool> has_users(const QSqlDatabase &db, const Globals &globals);

// The first users of a new installation, in one transaction: the ordinary user `name` (valid,
// may change others' documents, every right) and the hidden super administrator, whose password
// is the maintenance password. Refused when the account set already has users.
Status create_first_users(const QSqlDatabase &db, const Globals &globals, const QString &name,
                          const QString &password, const QString &maintenancePassword);

// Code and name of the super administrator created by create_first_users (he logs in by typing
// this name; he is never listed).
QString super_administrator_code();
QString super_administrator_name();

// Whether `text` is the maintenance password: the password of the account set's super
// administrator (the shop's user of kind "*Y*"). An account set without one falls back on the
// installation's: the super administrator of the registry database `registry` when given.
Result<bool> check_maintenance_password(const QSqlDatabase &db, const Globals &globals,
                                        const QString &text,
                                        const QSqlDatabase &registry = QSqlDatabase());
