#pragma once

#include "Result.h"

#include <QMetaType>
#include <QSqlDatabase>
#include <QStringList>

#include <optional>

struct Globals;

// What the billing step hands to a sales-side document window: who writes the document and,
// when billing passwords are in use, that clerk's price limits and the prices he may see.
struct BillingClerk
{
    QString zdy; // the document maker
    // Highest price: base price column × (1 + factor), when the clerk has one ("G").
    QString high_rule;
    QString high_col;
    double high_fd = 0.0;
    // Lowest price, likewise ("D").
    QString low_rule;
    QString low_col;
    double low_fd = 0.0;
    // "0" when the clerk may not see cost prices; otherwise empty.
    QString cost_allowed;
    // Price columns of the stock grid the clerk may not see (among pfdj, dbdj, ycdj, wbdj).
    QStringList hiddenPriceColumns;
};
Q_DECLARE_METATYPE(BillingClerk)

// Whether sales-side documents ask for a billing password (system parameter ckmmkd "1").
bool billing_password_required(const Globals &globals);

// The billing values without a password: the logged-in user writes the document, no limits.
BillingClerk billing_for_current_user(const Globals &globals);

// The valid biller of the shop whose billing password is `password`, with his price rules and
// price rights; nothing when no biller has that password.
Result<std::optional<BillingClerk>>
billing_clerk_by_password(const QSqlDatabase &db, const Globals &globals, const QString &password);
