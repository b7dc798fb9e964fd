/*
 * Sorts a stored password text into one of four kinds and lets that kind decide how it is compared
 * or rewritten. A text that starts like a hash must pass a check of its prefix, its two Base64
 * fields and libsodium's own parsing before matches() hands it to the verifier. A plain text is
 * compared through digests instead, and storedForm() turns it into a hash.
 */
#include "settings/PasswordHash.h"

#include <QByteArrayList>

#include <sodium.h>

#include <stdexcept>

namespace {

// Both limits are part of ownPrefix(). Changing either one turns the hashes written before into
// Damaged values, which no longer match any password.
constexpr unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t kMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;
constexpr size_t kHashBytes = 32; // what crypto_pwhash_str writes

bool isAsciiAlnum(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The static runs sodium_init() once and keeps its result, so after a failure later calls throw as
// well. A result of 1 means already initialised and is no failure.
void ensureSodium()
{
    static const int ready = sodium_init();
    if (ready < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

// The fixed head of every hash hash() writes, limits included.
QByteArray ownPrefix()
{
    // Argon2 version 1.3 (0x13), the one libsodium writes.
    return QByteArrayLiteral(crypto_pwhash_argon2id_STRPREFIX "v=19$m=") +
           QByteArray::number(qulonglong(kMemLimit / 1024)) +
           ",t=" + QByteArray::number(kOpsLimit) + ",p=1$";
}

// Whether field is unpadded standard Base64 of exactly bytes bytes. The alphabet is checked
// here: libsodium's decoder takes some bytes above 0x7F for Base64 characters.
bool isBase64Of(const QByteArray &field, size_t bytes)
{
    // The macro counts padding and a closing zero: for 16 bytes it gives 25, while the unpadded
    // text has 22 characters. This only bounds the length; the exact size is tested after
    // decoding.
    if (field.isEmpty() ||
        size_t(field.size()) >= sodium_base64_ENCODED_LEN(bytes, sodium_base64_VARIANT_ORIGINAL))
        return false;
    for (const char c : field)
        if (!(isAsciiAlnum(c) || c == '+' || c == '/'))
            return false;
    unsigned char bin[64];
    size_t len = 0;
    const char *end = nullptr;
    if (bytes > sizeof bin ||
        sodium_base642bin(bin, sizeof bin, field.constData(), size_t(field.size()), nullptr, &len,
                          &end, sodium_base64_VARIANT_ORIGINAL_NO_PADDING) != 0)
        return false;
    // The decoder may stop early at a character it does not take, so both the byte count and the
    // stop position must fit.
    return len == bytes && end == field.constData() + field.size();
}

bool isOwnHash(const QString &stored)
{
    const QByteArray text = stored.toLatin1();
    if (stored.size() >= int(crypto_pwhash_STRBYTES) || QString::fromLatin1(text) != stored)
        return false;
    const QByteArray prefix = ownPrefix();
    if (!text.startsWith(prefix))
        return false;
    // What follows the prefix must be salt and hash, so exactly two fields.
    const QList<QByteArray> rest = text.mid(prefix.size()).split('$');
    if (rest.size() != 2 || !isBase64Of(rest[0], crypto_pwhash_SALTBYTES) ||
        !isBase64Of(rest[1], kHashBytes))
        return false;
    // libsodium's own reading of the string must agree: well formed, same limits.
    ensureSodium();
    // Only 0 means same limits; 1 stands for other limits and -1 for a malformed string.
    return crypto_pwhash_str_needs_rehash(text.constData(), kOpsLimit, kMemLimit) == 0;
}

} // namespace

// Each call draws a new random salt, so hashing one password twice gives two different texts.
// Compare through matches(), not by equality.
QString PasswordHash::hash(const QString &password)
{
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()), kOpsLimit, kMemLimit) != 0)
        throw std::runtime_error("password hashing ran out of memory");
    return QString::fromLatin1(out);
}

PasswordHash::Kind PasswordHash::kind(const QString &stored)
{
    if (stored.isEmpty())
        return Kind::None;
    if (!isHashForm(stored))
        return Kind::Plain;
    return isOwnHash(stored) ? Kind::Hash : Kind::Damaged;
}

bool PasswordHash::isHashForm(const QString &stored)
{
    return stored.startsWith(QLatin1String("$argon2"));
}

bool PasswordHash::isUsable(const QString &stored)
{
    const Kind k = kind(stored);
    return k == Kind::Plain || k == Kind::Hash;
}

bool PasswordHash::matches(const QString &entered, const QString &stored)
{
    const Kind k = kind(stored);
    if (k == Kind::None || k == Kind::Damaged)
        return false;
    // The plain branch needs this too: kind() reaches libsodium only for values in hash form.
    ensureSodium();
    const QByteArray typed = entered.toUtf8();
    if (k == Kind::Hash) {
        const QByteArray h = stored.toLatin1();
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
