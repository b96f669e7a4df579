/*
 * Finds, opens and configures the font for a script. Get maps the script to a face, Open searches
 * the folders the first time that face is wanted, and slots_ remembers the outcome, failures
 * included. A face that cannot be opened falls back to the Latin one. Changing the folders empties
 * the slots, so the search starts again.
 */
#include "engine/render/sdl/font_library.hpp"

#include <SDL_ttf.h>

#include <filesystem>
#include <utility>

#include "engine/core/log.hpp"

namespace eng {

namespace {

// A null `file` ends a face's candidate list.
struct Candidate {
    const char* file;
    long index;  // face inside a collection
};

// First existing file wins. The CJK collection holds JP, KR, SC, TC, HK in that order.
struct FaceFiles {
    const char* name;
    Candidate candidates[3];
};

// Indexed by Face, so the rows must stay in the order of that enum.
constexpr FaceFiles kFiles[] = {
    {"Latin, Greek and Cyrillic", {{"NotoSans-Regular.ttf", 0}, {"DejaVuSans.ttf", 0}, {}}},
    {"Arabic", {{"NotoSansArabic-Regular.ttf", 0}, {"NotoNaskhArabic-Regular.ttf", 0}, {}}},
    {"Hebrew", {{"NotoSansHebrew-Regular.ttf", 0}, {}, {}}},
    {"Devanagari", {{"NotoSansDevanagari-Regular.ttf", 0}, {}, {}}},
    {"Thai", {{"NotoSansThai-Regular.ttf", 0}, {"NotoSansThaiUI-Regular.ttf", 0}, {}}},
    {"Japanese", {{"NotoSansCJK-Regular.ttc", 0}, {}, {}}},
    {"Korean", {{"NotoSansCJK-Regular.ttc", 1}, {}, {}}},
    {"Chinese", {{"NotoSansCJK-Regular.ttc", 2}, {}, {}}},
};

std::string JoinFolders(const std::vector<std::string>& folders) {
    std::string s;
    for (const auto& f : folders)
        s += (s.empty() ? "" : ", ") + f;
    return s;
}

}  // namespace

FontLibrary::FontLibrary() : folders_(DefaultFolders()) {
    ttfReady_ = TTF_Init() == 0;
    if (!ttfReady_)
        Log::Error("SDL_ttf did not start: {}; text is not drawn", TTF_GetError());
}

// Fonts have to be closed while SDL_ttf is still running, and TTF_Quit is called only to match a
// TTF_Init that succeeded.
FontLibrary::~FontLibrary() {
    CloseAll();
    if (ttfReady_)
        TTF_Quit();
}

std::vector<std::string> FontLibrary::DefaultFolders() {
    return {"/usr/share/fonts/truetype/noto", "/usr/share/fonts/opentype/noto",
            "/usr/share/fonts/truetype/dejavu"};
}

void FontLibrary::SetSearchFolders(std::vector<std::string> folders) {
    CloseAll();
    folders_ = std::move(folders);
}

// Resetting the whole slot also clears `tried`, so a face that was not found gets another search.
// Font pointers handed out by Get are invalid after this.
void FontLibrary::CloseAll() {
    for (Slot& s : slots_) {
        if (s.font)
            TTF_CloseFont(s.font);
        s = Slot{};
    }
}

FontLibrary::Face FontLibrary::FaceOf(Script script) {
    switch (script) {
        case Script::Arabic:
            return kArabic;
        case Script::Hebrew:
            return kHebrew;
        case Script::Devanagari:
            return kDevanagari;
        case Script::Thai:
            return kThai;
        case Script::Japanese:
            return kJapanese;
        case Script::Korean:
            return kKorean;
        case Script::Chinese:
            return kChinese;
        case Script::Common:
        case Script::Latin:
        case Script::Greek:
        case Script::Cyrillic:
            return kLatin;
    }
    return kLatin;
}

// Returns the face's font or nullptr, without any fallback of its own. Candidates are the outer
// loop and folders the inner one, so NotoSans-Regular.ttf in the last folder is preferred to
// DejaVuSans.ttf in the first.
TTF_Font* FontLibrary::Open(Face face) {
    Slot& slot = slots_[face];
    if (slot.tried)
        return slot.font;
    // Set before the search, so a missing font costs one search and one message rather than one
    // for each text drawn.
    slot.tried = true;
    if (!ttfReady_)
        return nullptr;
    for (const Candidate& c : kFiles[face].candidates) {
        if (!c.file)
            break;
        for (const std::string& folder : folders_) {
            const std::string path = folder + "/" + c.file;
            // With an error code, a folder that cannot be read counts as lacking the file instead
            // of throwing.
            std::error_code ec;
            if (!std::filesystem::is_regular_file(path, ec))
                continue;
            // Opened at a placeholder size; Get sets the real one.
            slot.font = TTF_OpenFontIndex(path.c_str(), 16, c.index);
            if (!slot.font) {
                Log::Warning("Font '{}' did not open: {}", path, TTF_GetError());
                continue;
            }
            slot.file = path;
            slot.size = 16;
            return slot.font;
        }
    }
    if (face == kLatin)
        Log::Error(
            "No font found for text (NotoSans-Regular.ttf or DejaVuSans.ttf in {}); install "
            "fonts-noto-core with scripts/setup. Text is not drawn.",
            JoinFolders(folders_));
    else
        Log::Warning(
            "No font found for {} text ({} in {}); install fonts-noto-core and "
            "fonts-noto-cjk with scripts/setup. Drawing it with the Latin font.",
            kFiles[face].name, kFiles[face].candidates[0].file, JoinFolders(folders_));
    return nullptr;
}

// Scripts of one face share a single font object, and its size, direction and script tag hold only
// until the next Get that resolves to that face. Use the font before asking again: Greek and
// Latin, for instance, return the same pointer.
TTF_Font* FontLibrary::Get(Script script, int pixelSize) {
    Face face = FaceOf(script);
    TTF_Font* font = Open(face);
    if (!font && face != kLatin) {
        // `face` changes along with the font, because the size below must be recorded in the slot
        // the font belongs to.
        face = kLatin;
        font = Open(face);
    }
    if (!font)
        return nullptr;
    Slot& slot = slots_[face];
    // The size is stored only on success, so a failed change is tried again by the next call.
    if (slot.size != pixelSize && TTF_SetFontSize(font, pixelSize) == 0)
        slot.size = pixelSize;
    // Taken from the script asked for, not the face, so they also apply when the Latin font stands
    // in.
    TTF_SetFontDirection(font, IsRightToLeft(script) ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
    TTF_SetFontScriptName(font, ScriptTag(script == Script::Common ? Script::Latin : script));
    return font;
}

// Opens nothing and looks only at the script's own face, so it stays empty when Get fell back to
// Latin.
std::string FontLibrary::FileFor(Script script) const {
    return slots_[FaceOf(script)].file;
}

}  // namespace eng
