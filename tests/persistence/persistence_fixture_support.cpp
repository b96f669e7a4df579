/*
 * Gives each test a private folder and points the process-wide data path, preferences and save
 * clock at it, then resets them when the test ends. Since those settings are shared by the whole
 * process, two of these fixtures must not be alive at once.
 */
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "engine/platform/paths.hpp"
#include "tests/persistence/persistence_fixture.hpp"

namespace vindle::test {

// The process id separates parallel runs and the counter separates folders within one. Removing
// first clears leftovers from an earlier process with the same id.
TempFolder::TempFolder() {
    static int counter = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("vindle-persistence-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void TempFolder::Put(std::string_view name, std::string_view bytes) const {
    std::filesystem::path p = path_ / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempFolder::Get(std::string_view name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    if (!in)
        return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> TempFolder::Files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(path_))
        if (e.is_regular_file())
            names.push_back(std::filesystem::relative(e.path(), path_).string());
    // Directory iteration order is unspecified.
    std::sort(names.begin(), names.end());
    return names;
}

tallow::DateTimeOffset FixedNow() {
    return *tallow::DateTimeOffset::Parse("2025-03-04T05:06:07+02:00");
}

PersistenceTest::PersistenceTest() {
    eng::Paths::SetPersistentDataPath(folder.Path().string());
    eng::Prefs::SetCurrent(std::make_shared<eng::PrefsStore>(PrefsPath()));
    tallow::SaveClock::SetNow(&FixedNow);
    tallow::SaveClock::SetToday([] { return kToday; });
}

// Runs before the folder member is destroyed, so preferences no longer point there when it is
// deleted.
PersistenceTest::~PersistenceTest() {
    tallow::SaveClock::SetNow({});
    tallow::SaveClock::SetToday({});
    eng::Prefs::SetCurrent(std::make_shared<eng::PrefsStore>(""));
    eng::Paths::SetPersistentDataPath({});
}

std::unique_ptr<eng::PrefsStore> PersistenceTest::PrefsOnDisk() const {
    return std::make_unique<eng::PrefsStore>(PrefsPath());
}

}  // namespace vindle::test
