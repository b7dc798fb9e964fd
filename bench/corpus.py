#!/usr/bin/env python3
"""Makes the benchmark corpora: song files and playlists.

corpus.py DIR makes, once (a "done" file marks a finished corpus):
  DIR/mp3/dNN/songNNNNN.mp3  10,000 one-second MP3s in 100 folders: a third end in an ID3v1 tag,
                             a third start with an ID3v2.3 tag with 1 KiB of padding, a third
                             plain; every file differs (its tag texts, a byte of its audio).
  DIR/files.txt              their names, one a line
  DIR/list-N.m3u             extended M3U playlists of N entries (10,000, 100,000, 1,000,000)
                             over those 10,000 files, every title different.
and, once (a "tagged-done" file marks them):
  DIR/tagged/dNN/songNNNNN.mp3  10,000 one-second MP3s as today's taggers leave them: an ID3v2.3
                             tag (title, artist, album, track, genre and a 50 KB picture)
                             before the audio and an ID3v1 tag with other texts after it
  DIR/tagged-10000.m3u       an extended M3U playlist of those files
"""
import os
import subprocess
import sys
import tempfile

FOLDERS = 100
FILES = 10000
LISTS = (10000, 100000, 1000000)


def base_mp3(work):
    wav = os.path.join(work, "tone.wav")
    mp3 = os.path.join(work, "tone.mp3")
    subprocess.run(["sox", "-q", "-n", "-r", "44100", "-c", "2", wav, "synth", "1", "sine", "440"],
                   check=True)
    subprocess.run(["lame", "--quiet", "-b", "128", "--noreplaygain", wav, mp3], check=True)
    with open(mp3, "rb") as f:
        return f.read()


def id3v1(n):
    def field(text, size):
        data = text.encode("latin-1")[:size]
        return data + b"\0" * (size - len(data))
    return (b"TAG" + field("Title %d" % n, 30) + field("Artist %d" % (n % 97), 30) +
            field("Album %d" % (n % 13), 30) + b"2001" + field("bench", 28) + b"\0" +
            bytes([n % 20 + 1, n % 148]))


def id3v2(n):
    title = ("Title %d" % n).encode("latin-1")
    frame = b"TIT2" + (len(title) + 1).to_bytes(4, "big") + b"\0\0" + b"\0" + title
    body = frame + b"\0" * 1024
    size = len(body)
    syncsafe = bytes([(size >> 21) & 0x7F, (size >> 14) & 0x7F, (size >> 7) & 0x7F, size & 0x7F])
    return b"ID3\x03\x00\x00" + syncsafe + body


def text_frame(frame_id, text):
    body = b"\0" + text.encode("latin-1")
    return frame_id + len(body).to_bytes(4, "big") + b"\0\0" + body


def id3v2_tagged(n, picture):
    frames = (text_frame(b"TIT2", "Tagged title %d" % n) +
              text_frame(b"TPE1", "Tagged artist %d" % (n % 97)) +
              text_frame(b"TALB", "Tagged album %d" % (n % 13)) +
              text_frame(b"TRCK", "%d/20" % (n % 20 + 1)) + text_frame(b"TCON", "(%d)" % (n % 126)))
    apic = b"\0image/jpeg\0\x03\0" + picture
    frames += b"APIC" + len(apic).to_bytes(4, "big") + b"\0\0" + apic
    body = frames + b"\0" * 256
    size = len(body)
    syncsafe = bytes([(size >> 21) & 0x7F, (size >> 14) & 0x7F, (size >> 7) & 0x7F, size & 0x7F])
    return b"ID3\x03\x00\x00" + syncsafe + body


def make_tagged(root, audio):
    import random
    rnd = random.Random(50)
    # No 0xFF bytes: nothing in the picture looks like a frame header.
    picture = bytes(rnd.randrange(0, 255) for _ in range(50 * 1024))
    names = []
    for n in range(FILES):
        folder = os.path.join(root, "tagged", "d%02d" % (n % FOLDERS))
        os.makedirs(folder, exist_ok=True)
        body = bytearray(audio)
        body[-1] = n & 0xFF
        path = os.path.join(folder, "song%05d.mp3" % n)
        with open(path, "wb") as f:
            f.write(id3v2_tagged(n, picture) + bytes(body) + id3v1(n))
        names.append(path)
    with open(os.path.join(root, "tagged-%d.m3u" % FILES), "w", encoding="utf-8",
              newline="\r\n") as f:
        f.write("#EXTM3U\n")
        for i in range(FILES):
            f.write("#EXTINF:1,Performer %d - Song number %d of the list\n" % (i % 977, i))
            f.write(names[(i * 7919) % len(names)] + "\n")


def song_path(root, n):
    return os.path.join(root, "mp3", "d%02d" % (n % FOLDERS), "song%05d.mp3" % n)


def make_songs(root, audio):
    names = []
    for d in range(FOLDERS):
        os.makedirs(os.path.join(root, "mp3", "d%02d" % d), exist_ok=True)
    for n in range(FILES):
        body = bytearray(audio)
        body[-1] = n & 0xFF  # distinct content, still audio
        if n % 3 == 0:
            data = bytes(body) + id3v1(n)
        elif n % 3 == 1:
            data = id3v2(n) + bytes(body)
        else:
            data = bytes(body)
        path = song_path(root, n)
        with open(path, "wb") as f:
            f.write(data)
        names.append(path)
    with open(os.path.join(root, "files.txt"), "w") as f:
        f.write("\n".join(names) + "\n")
    return names


def make_list(root, names, count):
    path = os.path.join(root, "list-%d.m3u" % count)
    with open(path, "w", encoding="utf-8", newline="\r\n") as f:
        f.write("#EXTM3U\n")
        for i in range(count):
            f.write("#EXTINF:1,Performer %d - Song number %d of the list\n" % (i % 977, i))
            f.write(names[(i * 7919) % len(names)] + "\n")


def main():
    root = os.path.abspath(sys.argv[1])
    done = os.path.join(root, "done")
    tagged_done = os.path.join(root, "tagged-done")
    if os.path.exists(done) and os.path.exists(tagged_done):
        return
    os.makedirs(root, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        audio = base_mp3(work)
    if not os.path.exists(done):
        names = make_songs(root, audio)
        for count in LISTS:
            make_list(root, names, count)
        open(done, "w").close()
    if not os.path.exists(tagged_done):
        make_tagged(root, audio)
        open(tagged_done, "w").close()


if __name__ == "__main__":
    main()
