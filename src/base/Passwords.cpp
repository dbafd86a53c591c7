/*
 * Hashes and verifies passwords with libsodium, each function checking first that the library is
 * ready. If it is not, hashing throws, whereas verifying answers false. The hash text carries its
 * own random salt and limits, so hashing one password twice gives different texts; compare through
 * password_verify(), not by string equality.
 */
#include "Passwords.h"

#include <sodium.h>

#include <cstring>
#include <stdexcept>

namespace {

bool sodiumReady()
{
    // The static makes initialisation run once; sodium_init() returns 1 when already initialised,
    // hence >= 0.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

QString password_hash(const QString &password)
{
    if (!sodiumReady())
        throw std::runtime_error("libsodium could not be initialised");
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // Interactive limits: fast enough for a login, and the hash stays verifiable as limits grow.
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool password_verify(const QString &hash, const QString &password)
{
    if (!sodiumReady() || hash.isEmpty())
        return false;
    const QByteArray h = hash.toLatin1();
    // The longest accepted hash leaves one byte of the zero-filled buffer as its terminator.
    if (h.size() >= crypto_pwhash_STRBYTES)
        return false;
    char stored[crypto_pwhash_STRBYTES] = {};
    std::memcpy(stored, h.constData(), static_cast<size_t>(h.size()));
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(stored, utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size())) == 0;
}
