#pragma once
// The key-value preferences store: string, int and float values under text keys, kept in one
// JSON file. Keys are data inside that file, never file names, so any text (a player id with
// "/" in it) is a safe key. Writes stay in memory until Save().

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/platform/io_result.hpp"

namespace eng {

class PrefsStore {
public:
    /// Loads `filePath` when it exists. A file that cannot be read or parsed (or a symbolic link
    /// that leads out of its folder) is logged, moved aside to "<filePath>.corrupt-<n>" and the
    /// store starts empty; if it cannot be moved,
    /// Save() refuses so that it is never overwritten. An empty path keeps the store in memory
    /// only (Save() then writes nothing).
    explicit PrefsStore(std::string filePath);
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    /// A value stored with another type reads as the default.
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;

    /// Keys and texts must be valid UTF-8 and floats finite; anything else is logged and
    /// not stored.
    void SetString(std::string_view key, std::string_view value);
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    /// Writes the file atomically when something changed since the last save; creates the
    /// folder when it is missing.
    IoStatus Save();

    const std::string& FilePath() const { return path_; }

private:
    void Load();
    void SetAside(const std::string& reason);
    void Store(std::string_view key, nlohmann::json value);

    const std::string path_;
    mutable std::mutex mutex_;
    std::mutex saveMutex_;  // keeps saves in order, so an older text never lands last
    nlohmann::json values_ = nlohmann::json::object();
    bool dirty_ = false;
    bool blocked_ = false;
};

/// The game's store: static calls on the current PrefsStore, which by default is
/// <PersistentDataPath>/prefs.json, bound on first use. Safe to call from any thread.
namespace Prefs {

std::string GetString(std::string_view key, std::string_view defaultValue = {});
int GetInt(std::string_view key, int defaultValue = 0);
float GetFloat(std::string_view key, float defaultValue = 0.0f);
void SetString(std::string_view key, std::string_view value);
void SetInt(std::string_view key, int value);
void SetFloat(std::string_view key, float value);
bool HasKey(std::string_view key);
void DeleteKey(std::string_view key);
void DeleteAll();
IoStatus Save();

std::shared_ptr<PrefsStore> Current();
/// Replaces the current store (unsaved writes of the old one are not saved). nullptr goes
/// back to the default file, bound again at the next use.
void SetCurrent(std::shared_ptr<PrefsStore> store);

}  // namespace Prefs

}  // namespace eng
