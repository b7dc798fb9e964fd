/*
 * Splits a mask once into lists of case-folded code points, then tests a name against them until
 * one matches; folding both sides the same way is what makes letter case not count.
 */
#include "songs/FileMask.h"

namespace {

// Greedy match with one backtrack point per star: linear in practice, never exponential.
bool wildcardMatches(const QList<uint> &m, const QList<uint> &s)
{
    qsizetype mi = 0, si = 0, star = -1, resume = 0;
    while (si < s.size()) {
        if (mi < m.size() && (m[mi] == '?' || m[mi] == s[si])) {
            ++mi;
            ++si;
        } else if (mi < m.size() && m[mi] == '*') {
            star = mi++;
            resume = si;
        } else if (star >= 0) {
            // On a mismatch the last star takes one more character and matching restarts behind
            // it: "*ab" on "aab" fails at the second "a", then succeeds from resume 1.
            mi = star + 1;
            si = ++resume;
        } else {
            return false;
        }
    }
    // Stars left over match an empty run, so "a*" accepts "a".
    while (mi < m.size() && m[mi] == '*')
        ++mi;
    return mi == m.size();
}

} // namespace

FileMask::FileMask(const QString &text)
{
    for (const QString &part : text.split(QLatin1Char(';'))) {
        const QString wildcard = part.trimmed();
        if (wildcard.isEmpty())
            continue;
        if (wildcard == QLatin1String("*.*"))
            m_everything = true;
        m_parts.append(wildcard.toCaseFolded().toUcs4());
    }
}

bool FileMask::matches(const QString &name) const
{
    if (m_everything)
        return true;
    if (m_parts.isEmpty())
        return false;
    const QList<uint> folded = name.toCaseFolded().toUcs4();
    for (const QList<uint> &part : m_parts)
        if (wildcardMatches(part, folded))
            return true;
    return false;
}
