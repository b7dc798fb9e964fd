#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

// The fields of an ID3v2 tag (versions 2.2, 2.3 and 2.4) at the start of a song file that name
// and describe the song. The frames are walked here, so a tag that is not well formed is refused
// whole: an unknown version, a frame size of 0 or one that runs past the tag, an extended header
// larger than the tag. Text frames without flags, nearly all of them, are decoded with Qt's
// converters (ISO-8859-1, UTF-16 with either byte order mark or without one as big-endian,
// UTF-16BE, UTF-8); TagLib decodes the rest: comments, compressed, encrypted and
// unsynchronised frames, and the whole-tag unsynchronisation before 2.4 (its frame objects cost
// several times a whole ID3v1 load). Pictures and other frames are passed over undecoded.
// Safe to use from any thread.
class ID3v2Tag
{
public:
    static constexpr int HeaderSize = 10;

    int version = 0; // the major version: 2, 3 or 4
    // Each the first value of its frame (TIT2, TPE1, TALB; TT2, TP1, TAL in 2.2).
    QString title;
    QString artist;
    QString album;
    // The genre's name: TCON "(17)" and "17" give the ID3v1 table's name, a text stays.
    QString genre;
    // The comment without a description, else the first one.
    QString comment;
    int year = 0;  // from TDRC or TYER (TYE); 0 = none
    int track = 0; // the number before a "/" in TRCK (TRK); 0 = none

    // The length of the tag that starts with these bytes (header, body and footer), or 0 when
    // they are no ID3v2 header of a version read here. At least HeaderSize bytes.
    static qint64 lengthOf(QByteArrayView header);

    // Copies the first length bytes of the file to the buffer; false when they cannot be read.
    using Fill = std::function<bool(char *buffer, qint64 length)>;
    // The tag that the first length bytes of a file hold (length from lengthOf), read once into
    // memory through fill; nothing when they hold no well-formed tag or cannot be read.
    static std::optional<ID3v2Tag> read(qint64 length, const Fill &fill);
    // The same for bytes in memory that start with the tag; anything after it is ignored.
    static std::optional<ID3v2Tag> fromBytes(QByteArrayView bytes);
};
