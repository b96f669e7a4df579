#include "persistence/file_source.hpp"

#include "engine/platform/paths.hpp"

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

}  // namespace vindle::tallow
