#include "persistence/file_source.hpp"

#include <stdexcept>
#include <string_view>

#include "engine/core/log.hpp"
#include "engine/platform/paths.hpp"
#include "persistence/set_aside.hpp"

namespace vindle::tallow {

namespace {

std::string Segment(const std::string& id) {
    return id.empty() ? std::string() : eng::Paths::SafePathSegment(id);
}

}  // namespace

std::string DefaultTargetPath() {
    return eng::Paths::PersistentDataPath() + "/Saves/";
}

std::string DefaultFileFormatter(const std::string& playerId, const std::string& slotId) {
    return Segment(slotId) + "_" + Segment(playerId) + "_SAVE.json";
}

eng::IoResult<std::string> ResolveSavePath(const FileNameFormatter& formatter,
                                           const std::string& playerId, const std::string& slotId) {
    const std::string name =
        formatter ? formatter(playerId, slotId) : DefaultFileFormatter(playerId, slotId);
    auto path = eng::Paths::JoinInside(DefaultTargetPath(), name);
    if (!path)
        return path;
    // Links in the data folder are followed only while they stay in it.
    if (auto inside = eng::Paths::StaysInside(eng::Paths::PersistentDataPath(), *path); !inside)
        return eng::IoError{inside.Error()};
    return path;
}

std::string WriteSaveFile(const std::string& path, const std::string& text) {
    const auto slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        if (auto made = eng::Files::CreateDirectories(path.substr(0, slash)); !made)
            return made.Error();
    }
    if (auto written = eng::Files::WriteAllTextAtomic(path, text); !written)
        return written.Error();
    return {};
}

std::string KeepUnreadableSaveFile(const std::string& path) {
    constexpr std::string_view kExtension = ".json";
    const bool json = path.ends_with(kExtension);
    const std::string extension = json ? std::string(kExtension) : std::string();
    const std::string base = path.substr(0, path.size() - extension.size());
    // The copies lie beside the file; a link among their names is followed only while it stays
    // in the data folder.
    const auto pathOf = [&extension](const std::string& name) {
        std::string aside = name + extension;
        if (auto inside = eng::Paths::StaysInside(eng::Paths::PersistentDataPath(), aside); !inside)
            throw std::runtime_error(inside.Error());
        return aside;
    };
    const AsideStore folder{
        [&](const std::string& name) { return eng::Files::Exists(pathOf(name)); },
        [&](const std::string& name) {
            auto bytes = eng::Files::ReadAllBytes(pathOf(name));
            if (!bytes)
                throw std::runtime_error(bytes.Error());
            return std::string(bytes->begin(), bytes->end());
        },
        [&](const std::string& name, const std::string& bytes) {
            if (std::string failed = WriteSaveFile(pathOf(name), bytes); !failed.empty())
                throw std::runtime_error(failed);
        },
        [&](const std::string& name) {
            if (auto removed = eng::Files::Delete(pathOf(name)); !removed)
                throw std::runtime_error(removed.Error());
        },
    };
    try {
        auto bytes = eng::Files::ReadAllBytes(path);
        if (!bytes)
            throw std::runtime_error(bytes.Error());
        const std::string aside =
            SetAside(folder, base, std::string(bytes->begin(), bytes->end())) + extension;
        eng::Log::Warning("Save file '{}' could not be read; kept a copy as '{}'", path, aside);
        return {};
    } catch (const std::exception& e) {
        eng::Log::Error(
            "Save file '{}' could not be read nor copied aside ({}); it is kept as it is", path,
            e.what());
        return e.what();
    }
}

}  // namespace vindle::tallow
