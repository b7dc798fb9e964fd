/*
 * Turns a password into libsodium's self-describing hash text and checks typed text against a
 * stored value that may be such a text or a plain password. The prefix test tells the two apart,
 * both when checking and when choosing what to write. Every path into libsodium goes through
 * ensureSodium() first.
 */
#include "settings/PasswordHash.h"

#include <sodium.h>

#include <stdexcept>

namespace {

void ensureSodium()
{
    // The static is initialised once, even when threads race for it. sodium_init() gives 1 when
    // the library was already set up, so only a negative result is a failure.
    static const int ready = sodium_init();
    if (ready < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

} // namespace

QString PasswordHash::hash(const QString &password)
{
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("password hashing ran out of memory");
    return QString::fromLatin1(out);
}

bool PasswordHash::isHashForm(const QString &stored)
{
    return stored.startsWith(QLatin1String("$argon2id$")) ||
           stored.startsWith(QLatin1String("$argon2i$"));
}

bool PasswordHash::matches(const QString &entered, const QString &stored)
{
    if (stored.isEmpty())
        return false;
    ensureSodium();
    const QByteArray typed = entered.toUtf8();
    if (isHashForm(stored)) {
        const QByteArray h = stored.toLatin1();
        // Salt and limits come out of the stored text, so a hash made with other limits still
        // verifies.
        return crypto_pwhash_str_verify(h.constData(), typed.constData(), quint64(typed.size())) ==
               0;
    }
    // Legacy plain value: compare digests so neither the content nor the length leaks through
    // timing.
    const QByteArray plain = stored.toUtf8();
    unsigned char a[crypto_generichash_BYTES];
    unsigned char b[crypto_generichash_BYTES];
    crypto_generichash(a, sizeof a, reinterpret_cast<const unsigned char *>(typed.constData()),
                       quint64(typed.size()), nullptr, 0);
    crypto_generichash(b, sizeof b, reinterpret_cast<const unsigned char *>(plain.constData()),
                       quint64(plain.size()), nullptr, 0);
    return sodium_memcmp(a, b, sizeof a) == 0;
}

QString PasswordHash::storedForm(const QString &stored)
{
    if (stored.isEmpty() || isHashForm(stored))
        return stored;
    return hash(stored);
}
