#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include <memory>

// Writes a file whole, so that a failure (a full disk, a file size limit) leaves the previous file
// as it was, byte for byte. The text goes into a temporary file beside the target, which replaces
// it only once everything was written, flushed and found without error (QSaveFile alone can
// report success after a buffered write failed, putting an empty file in place). In a folder
// where no temporary file can be made, an existing writable file is written in place instead: the
// text is held until commit(), the new size is reserved on the disk before the first byte
// changes, and the whole text goes in with one write. A crash in the middle of that one write can
// still leave the file cut; nothing else can.
//
// Use it from one thread at a time; any thread will do.
class WholeFileWriter
{
public:
    enum class Failure {
        None,
        Open,   // nothing could be created or opened; nothing was touched
        Write,  // writing failed (errorString() says why); the previous file is kept
        Commit, // the written file could not be put in place; the previous file is kept
    };

    explicit WholeFileWriter(const QString &fileName);
    ~WholeFileWriter(); // an uncommitted write is dropped
    WholeFileWriter(const WholeFileWriter &) = delete;
    WholeFileWriter &operator=(const WholeFileWriter &) = delete;

    bool open();
    // Whether open() chose to write the existing file in place.
    bool inPlace() const { return m_inPlace; }
    // Appends bytes; false once anything failed (later calls do nothing).
    bool write(const QByteArray &bytes);
    // Puts the text in place; false on any failure, with the previous file kept.
    bool commit();
    // Drops what was written; the previous file stays.
    void cancel();

    Failure failure() const { return m_failure; }
    QString errorString() const { return m_error; }

private:
    bool fail(Failure failure, const QString &error);
    bool commitInPlace();

    QString m_fileName;
    std::unique_ptr<QSaveFile> m_file;
    QByteArray m_held; // the text of an in-place write
    bool m_inPlace = false;
    bool m_open = false;
    Failure m_failure = Failure::None;
    QString m_error;
};
