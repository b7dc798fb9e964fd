#pragma once

#include <QString>

// The text the memo panel shows of "Memo.txt": decoded by the rules of TextFile, and never more
// than a bounded start of the file, so a huge (or sparse) file neither takes the memory nor keeps
// the window busy. A cut text ends at a line end where the kept part has one (else never inside a
// character) and gets one more line saying that the rest is not shown. A line longer than
// MaxLineChars is shown as several lines of that length: a text view lays out a line as a whole,
// and one unbroken line of a megabyte takes it many seconds.
class MemoText
{
public:
    static constexpr qint64 DefaultLimit = qint64(1) << 20;
    static constexpr qsizetype MaxLineChars = 4096;

    struct Text
    {
        bool read = false; // false: no regular file, or it could not be read
        bool cut = false;
        QString text;
    };
    static Text read(const QString &fileName, qint64 limit = DefaultLimit);

    // The line a cut text ends with.
    static QString restNotShown(qint64 limit);
};
