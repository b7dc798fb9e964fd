#pragma once

#include <QString>

// The settings password is stored as libsodium's crypto_pwhash_str text (Argon2id with the
// interactive limits; salt, limits and hash in one "$argon2id$..." value). A stored value not in
// that form is a plain password left by an older file: it still unlocks, compared in constant
// time, and is replaced by its hash the next time the settings are saved.
//
// The file is outside input: only a hash exactly as hash() writes it (its algorithm, version,
// limits, salt and hash lengths) is ever verified. Anything else that starts like a hash is
// damaged: it can never match, and its limits are never handed to libsodium (a t or m taken
// from the file could hang the window or allocate gigabytes).
class PasswordHash
{
public:
    enum class Kind {
        None,    // empty: no password set
        Plain,   // a legacy value in the clear
        Hash,    // a hash as this program writes it
        Damaged, // starts like a hash but is not one this program would write
    };

    // The hash form of password (taken as given, no trimming). Throws std::runtime_error when
    // libsodium cannot hash (out of memory).
    static QString hash(const QString &password);

    static Kind kind(const QString &stored);

    // Whether stored starts like a hash ("$argon2..."), usable or damaged; such a value is never
    // taken for a plain password.
    static bool isHashForm(const QString &stored);

    // Whether stored holds a password that can unlock: a usable hash or a plain value.
    static bool isUsable(const QString &stored);

    // Whether entered (as typed: blanks and case count) is the password stored holds. An empty or
    // damaged stored value never matches.
    static bool matches(const QString &entered, const QString &stored);

    // The value to write: empty stays empty, a hash (usable or damaged) stays as it is, a plain
    // value is hashed.
    static QString storedForm(const QString &stored);
};
