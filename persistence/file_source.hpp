#pragma once
// FileSource: keeps a record as a JSON file in "<persistent data folder>/Saves/". A first load
// writes the default record compactly; saves write it indented. Every write replaces the file
// atomically, so a crash leaves the old text or the new one.
//
// The file name comes from the parameters' formatter. The default one puts the player and slot
// ids through eng::Paths::SafePathSegment, so an id from outside never picks the path; and
// whatever a formatter answers, a path that would leave the save folder is refused, and so is
// one that leads out of the data folder through a symbolic link.
//
// A file that is there but cannot be read or parsed is copied aside before anything can write
// over it, as "<name>_CORRUPT.json" (then "_CORRUPT2", "_CORRUPT3", the oldest dropped), and a
// warning names both paths. When even that fails, this source never writes over the file.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/core/json.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/io_result.hpp"
#include "engine/routine/task.hpp"
#include "persistence/data_source.hpp"
#include "persistence/date_time_offset.hpp"
#include "persistence/player_data_base.hpp"

namespace vindle::tallow {

using FileNameFormatter =
    std::function<std::string(const std::string& playerId, const std::string& slotId)>;

/// The persistent data folder followed by "/Saves/".
std::string DefaultTargetPath();
/// slot + "_" + player + "_SAVE.json", each id made a safe file-name segment (ordinary ids
/// unchanged; an empty id stays empty).
std::string DefaultFileFormatter(const std::string& playerId, const std::string& slotId);
/// The save folder joined with the formatter's name; refused unless it lies inside the folder.
eng::IoResult<std::string> ResolveSavePath(const FileNameFormatter& formatter,
                                           const std::string& playerId, const std::string& slotId);
/// Creates the file's folder and replaces the file atomically. Empty on success, else why.
std::string WriteSaveFile(const std::string& path, const std::string& text);
/// Copies the unreadable file at `path`, byte for byte, to the next of its "_CORRUPT" names
/// and logs a warning naming both. Empty on success, else why (logged as an error).
std::string KeepUnreadableSaveFile(const std::string& path);

template <SavedRecord T>
class FileSourceParameters : public DataSourceParameters<T> {
public:
    FileSourceParameters(std::string slot, typename DataSourceParameters<T>::Provider provider,
                         FileNameFormatter fileNameFormatter = {})
        : DataSourceParameters<T>(std::move(slot), std::move(provider)),
          formatter(fileNameFormatter ? std::move(fileNameFormatter) : &DefaultFileFormatter) {}

    static std::string DefaultTargetPath() { return tallow::DefaultTargetPath(); }

    FileNameFormatter formatter;
};

template <SavedRecord T>
class FileSource : public DataSource<FileSourceParameters<T>, T> {
public:
    /// Reads the file, or when it is missing writes the default record (stamped now) and
    /// answers it. Every failure is an unsuccessful result with its reason; a file is never
    /// changed by a load that found one, and one it could not read is first copied aside.
    eng::Task<SerializationResult<T>> LoadDataAsync(std::string playerId) override {
        co_return Load(playerId);
    }

    /// Writes the record indented and answers the same object. A failure ends the task with
    /// its error.
    eng::Task<SerializationResult<T>> SaveDataAsync(std::string playerId,
                                                    std::shared_ptr<T> data) override {
        const auto& parameters = this->TypedParameters();
        if (!parameters)
            throw std::runtime_error("the file source was given no file parameters");
        if (!data)
            throw std::invalid_argument("the file source was given no record to save");
        auto path = ResolveSavePath(parameters->formatter, playerId, parameters->slotId);
        if (!path)
            throw std::runtime_error(path.Error());
        if (*path == unsafeToReplace_)
            throw std::runtime_error(
                "'" + *path + "' could not be read nor copied aside; it is not written over");
        if (std::string failed = WriteSaveFile(*path, SerializeRecord(*data, true));
            !failed.empty())
            throw std::runtime_error(failed);
        co_return SerializationResult<T>::GetSuccessResult(std::move(data));
    }

private:
    using Result = SerializationResult<T>;

    static Result Read(const std::string& path) {
        try {
            auto text = eng::Files::ReadAllText(path);
            if (!text)
                return Result::GetErrorResult(text.Error());
            auto record = ParseRecord<T>(*text, path);
            if (!record)
                return Result::GetErrorResult("empty record");
            return Result::GetSuccessResult(std::move(record));
        } catch (const std::exception& e) {
            return Result::GetErrorResult(e.what());
        }
    }

    Result Load(const std::string& playerId) {
        const auto& parameters = this->TypedParameters();
        if (!parameters)
            return Result::GetErrorResult("the file source was given no file parameters");
        try {
            auto path = ResolveSavePath(parameters->formatter, playerId, parameters->slotId);
            if (!path)
                return Result::GetErrorResult(path.Error());
            if (eng::Files::Exists(DefaultTargetPath()) && eng::Files::Exists(*path)) {
                eng::Files::RemoveStaleTemporaries(*path);
                Result read = Read(*path);
                if (!read.wasSuccessful && !KeepUnreadableSaveFile(*path).empty())
                    unsafeToReplace_ = *path;
                else if (read.wasSuccessful && unsafeToReplace_ == *path)
                    unsafeToReplace_.clear();
                return read;
            }
            auto record = parameters->DefaultProvider();
            if (!record)
                return Result::GetErrorResult("no default record");
            record->saveTime = SaveClock::Now();
            if (std::string failed = WriteSaveFile(*path, SerializeRecord(*record, false));
                !failed.empty())
                return Result::GetErrorResult(failed);
            return Result::GetSuccessResult(std::move(record));
        } catch (const std::exception& e) {
            return Result::GetErrorResult(e.what());
        }
    }

    // The file a failed load could not copy aside: the defaults never replace it.
    std::string unsafeToReplace_;
};

}  // namespace vindle::tallow
