#pragma once

// When a song is named from its ID3v2 tag rather than its ID3v1 tag ("[Linux] id3v2"); the
// numbers are the setting's values.
enum class ID3v2Use {
    Never = 0,        // ID3v1 tags only
    WithoutID3v1 = 1, // when the file has no ID3v1 tag
    Preferred = 2,    // whenever the ID3v2 tag has a title
};
