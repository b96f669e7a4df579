#pragma once
// FontLibrary: the system's Noto fonts (Debian's fonts-noto-core and fonts-noto-cjk, installed
// by scripts/setup), one face per writing system the game's languages use, opened on first use.
// A script whose font is missing is drawn with the Latin face (its letters show as boxes) after
// one warning; when no Latin face is found either (nor DejaVu Sans) there is one error and text
// is not drawn. Needs no display. Main thread only.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/sdl/script_runs.hpp"

typedef struct _TTF_Font TTF_Font;

namespace eng {

class FontLibrary {
public:
    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    /// Folders searched, in order. Default: Debian's Noto and DejaVu folders.
    static std::vector<std::string> DefaultFolders();
    /// Closes every open face; later lookups search these folders.
    void SetSearchFolders(std::vector<std::string> folders);

    /// The face for `script`, set to `pixelSize` (the em height) and to the script's shaping
    /// direction; nullptr when there is no font at all.
    TTF_Font* Get(Script script, int pixelSize);
    /// The file the face for `script` came from ("" before its first use or when none).
    std::string FileFor(Script script) const;

private:
    enum Face : std::uint8_t {
        kLatin,
        kArabic,
        kHebrew,
        kDevanagari,
        kThai,
        kJapanese,
        kKorean,
        kChinese,
        kFaceCount
    };
    struct Slot {
        TTF_Font* font = nullptr;
        std::string file;
        int size = 0;
        bool tried = false;
    };
    static Face FaceOf(Script script);
    TTF_Font* Open(Face face);
    void CloseAll();

    std::vector<std::string> folders_;
    std::array<Slot, kFaceCount> slots_{};
    bool ttfReady_ = false;
};

}  // namespace eng
