#pragma once

#include <QString>

// Passwords (login, cost-price, billing, maintenance, SMS registration) are stored only as
// Argon2id hashes and checked by hashing what was typed.
QString password_hash(const QString &password);
// False for an empty or malformed hash.
bool password_verify(const QString &hash, const QString &password);
