/*
 * Keeps preferences as one JSON object in memory, loads it when a store is built and writes it
 * back in Save. The setters go through Store, which marks the store dirty; Save does nothing while
 * it is not. Getters give the default when the key is absent or holds another kind of value. A
 * file that cannot be loaded is moved aside or, if that fails, the store refuses to save over it.
 * The Prefs calls forward to one shared store, built on first use.
 */
#include "engine/platform/prefs.hpp"

#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <cmath>
#include <limits>
#include <system_error>

#include "engine/core/json.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/paths.hpp"

namespace eng {

namespace {

// Guards Store and SetString, since the JSON library by default throws when it dumps a string that
// is not UTF-8.
bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        size_t extra;
        char32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= text.size())
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            auto d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: C3 A9 starts with 3 and gives 3 * 64 + 41 =
            // 233, which is U+00E9.
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF.
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // kMin is indexed by the number of extra bytes: C0 80 decodes to 0, below the 0x80 a
        // two-byte form must reach, and is refused.
        if (cp < kMin[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            return false;
        i += extra + 1;
    }
    return true;
}

/// Moves `from` to a free "<from>.corrupt-<n>" without replacing an earlier one.
bool MoveToFreeName(const std::string& from, std::string& movedTo) {
    for (int n = 1; n < 10000; ++n) {
        std::string to = from + ".corrupt-" + std::to_string(n);
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
            movedTo = to;
            return true;
        }
        if (errno == EEXIST)
            continue;
        if (errno != EINVAL && errno != ENOSYS)
            return false;
        // A file system without no-replace renames: check, then rename.
        if (Files::Exists(to))
            continue;
        if (::rename(from.c_str(), to.c_str()) == 0) {
            movedTo = to;
            return true;
        }
        return false;
    }
    // SetAside reports errno after a false return, so running out of names has to leave a
    // meaningful one.
    errno = EEXIST;
    return false;
}

}  // namespace

PrefsStore::PrefsStore(std::string filePath) : path_(std::move(filePath)) {
    // An empty path makes a store that lives in memory only; Save then succeeds without writing.
    if (!path_.empty())
        Load();
}

void PrefsStore::Load() {
    Files::RemoveStaleTemporaries(path_);
    if (!Files::Exists(path_))
        return;
    // A link is followed only while it stays in the store's folder, as everywhere in the data
    // folder; one leading elsewhere is moved aside like a file that does not read.
    const std::size_t slash = path_.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path_.substr(0, slash);
    if (auto inside = Paths::StaysInside(folder.empty() ? "/" : folder, path_); !inside) {
        SetAside(inside.Error());
        return;
    }
    auto text = Files::ReadAllText(path_);
    if (!text) {
        SetAside(text.Error());
        return;
    }
    nlohmann::json parsed;
    try {
        parsed = ParseJson<nlohmann::json>(*text, path_);
    } catch (const JsonError& e) {
        SetAside(e.Reason());
        return;
    }
    // Valid JSON such as a list or a number is refused too, because Store indexes by key and that
    // throws on anything but an object or null.
    if (!parsed.is_object()) {
        SetAside("it is not a JSON object");
        return;
    }
    values_ = std::move(parsed);
}

void PrefsStore::SetAside(const std::string& reason) {
    std::string movedTo;
    if (MoveToFreeName(path_, movedTo)) {
        Log::Error(
            "Preferences file '{}' could not be loaded ({}); kept it as '{}' and started "
            "empty",
            path_, reason, movedTo);
        return;
    }
    // Save refuses from here on, so the file that did not load is not replaced by a nearly empty
    // one.
    blocked_ = true;
    Log::Error(
        "Preferences file '{}' could not be loaded ({}) nor moved aside ({}); started "
        "empty and will not overwrite it",
        path_, reason, std::error_code(errno, std::generic_category()).message());
}

std::string PrefsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end() || !it->is_string())
        return std::string(defaultValue);
    return it->get<std::string>();
}

int PrefsStore::GetInt(std::string_view key, int defaultValue) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end())
        return defaultValue;
    // A file read back holds non-negative ints as unsigned numbers.
    if (it->is_number_unsigned()) {
        // This branch has to come before is_number_integer, which is true for unsigned numbers
        // too. 3000000000 is above 2147483647, so it gives the default rather than a wrapped
        // value.
        auto v = it->get<std::uint64_t>();
        return v <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                   ? static_cast<int>(v)
                   : defaultValue;
    }
    if (it->is_number_integer()) {
        auto v = it->get<std::int64_t>();
        return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()
                   ? static_cast<int>(v)
                   : defaultValue;
    }
    return defaultValue;
}

float PrefsStore::GetFloat(std::string_view key, float defaultValue) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    // A number kept with SetInt is not a float here and gives the default; SetFloat(2) is kept as
    // 2.0 and still reads back as a float.
    if (it == values_.end() || !it->is_number_float())
        return defaultValue;
    return static_cast<float>(it->get<double>());
}

// All setters end here, so the key check covers them all. Storing the same value again still marks
// the store dirty.
void PrefsStore::Store(std::string_view key, nlohmann::json value) {
    if (!IsValidUtf8(key)) {
        Log::Error("Preference key is not valid UTF-8; not stored");
        return;
    }
    std::lock_guard lock(mutex_);
    values_[std::string(key)] = std::move(value);
    dirty_ = true;
}

void PrefsStore::SetString(std::string_view key, std::string_view value) {
    if (!IsValidUtf8(value)) {
        Log::Error("Preference '{}' is not valid UTF-8 text; not stored", key);
        return;
    }
    Store(key, std::string(value));
}

void PrefsStore::SetInt(std::string_view key, int value) {
    Store(key, value);
}

void PrefsStore::SetFloat(std::string_view key, float value) {
    // JSON has no NaN or infinity; the file would read back as something else.
    if (!std::isfinite(value)) {
        Log::Error("Preference '{}' is not a finite number; not stored", key);
        return;
    }
    // Kept as the exact double of the float, so it reads back bit for bit.
    Store(key, static_cast<double>(value));
}

bool PrefsStore::HasKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    return values_.find(key) != values_.end();
}

void PrefsStore::DeleteKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    // An absent key leaves dirty_ alone, so it gives a later Save nothing to write.
    if (it == values_.end())
        return;
    values_.erase(it);
    dirty_ = true;
}

void PrefsStore::DeleteAll() {
    std::lock_guard lock(mutex_);
    if (values_.empty())
        return;
    values_ = nlohmann::json::object();
    dirty_ = true;
}

IoStatus PrefsStore::Save() {
    // Held through the whole write, so an older snapshot cannot land after a newer one. It is
    // taken before mutex_, and code that needs both must keep that order.
    std::lock_guard saving(saveMutex_);
    std::string text;
    {
        // Only the snapshot is taken under mutex_, so getters and setters do not wait for the
        // disk.
        std::lock_guard lock(mutex_);
        if (!dirty_ || path_.empty())
            return {};
        if (blocked_)
            return IoError{"Preferences not saved: '" + path_ +
                           "' could not be loaded and is kept as it is"};
        text = values_.dump(2) + "\n";
        // Cleared with the snapshot rather than after the write: a Store that comes in while the
        // file is written sets it again, and the next Save picks that change up.
        dirty_ = false;
    }
    // Takes mutex_ itself, so it may be called only after the block above has released it. Setting
    // dirty_ again lets the next Save retry.
    auto fail = [&](const std::string& error) {
        std::lock_guard lock(mutex_);
        dirty_ = true;
        Log::Error("{}", error);
        return IoStatus{IoError{error}};
    };
    size_t slash = path_.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        if (auto made = Files::CreateDirectories(path_.substr(0, slash)); !made)
            return fail(made.Error());
    }
    if (auto written = Files::WriteAllTextAtomic(path_, text); !written)
        return fail(written.Error());
    return {};
}

namespace {

struct Facade {
    std::mutex mutex;
    std::shared_ptr<PrefsStore> current;
};

Facade& TheFacade() {
    static Facade f;
    return f;
}

}  // namespace

// Returns a shared pointer by value, so the store stays alive for the caller even if SetCurrent
// replaces it meanwhile. The default store is built under the lock, so two threads cannot each
// load the file.
std::shared_ptr<PrefsStore> Prefs::Current() {
    Facade& f = TheFacade();
    std::lock_guard lock(f.mutex);
    // The path is read only at this point; a persistent data path set later does not move a store
    // that already exists.
    if (!f.current)
        f.current = std::make_shared<PrefsStore>(Paths::PersistentDataPath() + "/prefs.json");
    return f.current;
}

void Prefs::SetCurrent(std::shared_ptr<PrefsStore> store) {
    Facade& f = TheFacade();
    std::lock_guard lock(f.mutex);
    // Nothing is saved here. A null pointer makes the next Current build the default store again.
    f.current = std::move(store);
}

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) {
    return Current()->GetString(key, defaultValue);
}
int Prefs::GetInt(std::string_view key, int defaultValue) {
    return Current()->GetInt(key, defaultValue);
}
float Prefs::GetFloat(std::string_view key, float defaultValue) {
    return Current()->GetFloat(key, defaultValue);
}
void Prefs::SetString(std::string_view key, std::string_view value) {
    Current()->SetString(key, value);
}
void Prefs::SetInt(std::string_view key, int value) {
    Current()->SetInt(key, value);
}
void Prefs::SetFloat(std::string_view key, float value) {
    Current()->SetFloat(key, value);
}
bool Prefs::HasKey(std::string_view key) {
    return Current()->HasKey(key);
}
void Prefs::DeleteKey(std::string_view key) {
    Current()->DeleteKey(key);
}
void Prefs::DeleteAll() {
    Current()->DeleteAll();
}
// Saves whichever store is current at this call, not one that SetCurrent replaced earlier.
IoStatus Prefs::Save() {
    return Current()->Save();
}

}  // namespace eng
