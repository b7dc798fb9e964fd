/*
 * Splits and checks slash-separated paths as text; only isRegularFile() asks the file system. The
 * name helpers look at the part after the last slash, so a dot in a folder name does not start an
 * extension. isCleanAbsolute() tests each part on finding the slash before it.
 */
#include "base/FileNames.h"

#include <QFile>

#include <bit>

#include <sys/stat.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace FileNames {

QString withTrailingSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString baseNameWithoutExtension(const QString &path)
{
    const QString base = path.section(QLatin1Char('/'), -1);
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    // A leading dot counts too: ".bashrc" gives an empty name, "a.tar.gz" gives "a.tar".
    return dot < 0 ? base : base.left(dot);
}

QString extension(const QString &path)
{
    const QString base = path.section(QLatin1Char('/'), -1);
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : base.mid(dot).trimmed().toLower();
}

bool isCleanAbsolute(const QString &path)
{
    const qsizetype n = path.size();
    if (n < 2 || path.at(0) != QLatin1Char('/') || path.at(n - 1) == QLatin1Char('/'))
        return false;
    const auto *c = reinterpret_cast<const char16_t *>(path.constData());
    // The part after the "/" at i may be neither empty nor "." nor "..".
    const auto partIsClean = [c, n](qsizetype i) {
        const qsizetype rest = n - i - 1;
        const char16_t *part = c + i + 1;
        if (rest == 0 || part[0] == u'/')
            return false;
        if (part[0] == u'.') {
            if (rest == 1 || part[1] == u'/')
                return false;
            // The test above returned for rest == 1, so part[1] is in range here.
            if (part[1] == u'.' && (rest == 2 || part[2] == u'/'))
                return false;
        }
        return true;
    };
    qsizetype i = 0;
#if defined(__SSE2__)
    // Names are checked by the thousand when a list loads: look for the slashes eight units at a
    // time.
    const __m128i slash = _mm_set1_epi16(u'/');
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(c + i));
        auto found = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(v, slash)));
        while (found != 0) {
            // Each slash sets two mask bits: one at i + 3 sets bits 6 and 7, so bit / 2 gives 3
            // and the next line clears both.
            const int bit = std::countr_zero(found);
            found &= ~(3u << bit);
            if (!partIsClean(i + bit / 2))
                return false;
        }
    }
#endif
    for (; i < n; ++i)
        if (c[i] == u'/' && !partIsClean(i))
            return false;
    return true;
}

bool isRegularFile(const QString &path)
{
    // An embedded null would end the C string early, and stat() would test a shorter path.
    if (path.isEmpty() || path.contains(QChar(0)))
        return false;
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace FileNames
