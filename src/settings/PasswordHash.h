#pragma once

#include <QString>

// The settings password is stored as libsodium's crypto_pwhash_str text (Argon2id with the
// interactive limits; salt, limits and hash in one "$argon2id$..." value). A stored value not in
// that form is a plain password left by an older file: it still unlocks, compared in constant
// time, and is replaced by its hash the next time the settings are saved.
class PasswordHash
{
public:
    // The hash form of password (taken as given, no trimming). Throws std::runtime_error when
    // libsodium cannot hash (out of memory).
    static QString hash(const QString &password);

    // Whether stored is in the hash form rather than a plain legacy value.
    static bool isHashForm(const QString &stored);

    // Whether entered (as typed: blanks and case count) is the password stored holds. An empty
    // stored value means no password and never matches.
    static bool matches(const QString &entered, const QString &stored);

    // The value to write: empty stays empty, a hash stays as it is, a plain value is hashed.
    static QString storedForm(const QString &stored);
};
