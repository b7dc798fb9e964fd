// libFuzzer target for the settings reader and writer and for font texts. The normal tests
// link this file too and replay the committed corpus and regressions through it.
#include "settings/FontText.h"
#include "settings/IniFile.h"
#include "settings/SettingsFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    IniFile ini;
    ini.setContents(bytes);
    const Settings s = SettingsFile::read(ini);
    (void)s;

    // Writing keeps every line that is not written, so the bytes before the first write must
    // come back unchanged, and a written key must read back.
    if (ini.contents() != bytes && !(bytes.startsWith("\xEF\xBB\xBF") || bytes.isEmpty()))
        std::abort();
    ini.writeInteger(QStringLiteral("Main"), QStringLiteral("left"), 42);
    ini.writeString(QStringLiteral("Playing"), QStringLiteral("AutoopenPlaylist"),
                    QString::fromUtf8("/m/\xE2\x99\xAA.m3u"));
    if (ini.readInteger(QStringLiteral("Main"), QStringLiteral("left"), 0) != 42)
        std::abort();
    IniFile again;
    again.setContents(ini.contents());
    if (again.readInteger(QStringLiteral("Main"), QStringLiteral("left"), 0) != 42 ||
        again.readString(QStringLiteral("Playing"), QStringLiteral("AutoopenPlaylist"),
                         QString()) != QString::fromUtf8("/m/\xE2\x99\xAA.m3u"))
        std::abort();

    // Font texts: every line of the input as one text, and the whole input.
    FontValue font;
    const QString text = QString::fromUtf8(bytes);
    TextToFont(text, font);
    for (const QString &line : text.split(u'\n'))
        if (TextToFont(line, font))
            TextToFont(FontToText(font), font);
    return 0;
}
