#pragma once
// PlayerPrefsSource: keeps a record as compact JSON under one key of the preferences store.
// Keys are opaque text inside the store's one file, so an id from outside is a safe part of a
// key. A save is written through to disk (atomically) before it answers.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/routine/task.hpp"
#include "persistence/data_source.hpp"
#include "persistence/player_data_base.hpp"

namespace vindle::tallow {

using KeyFormatter =
    std::function<std::string(const std::string& playerId, const std::string& slotId)>;

/// player + "_" + slot + "_SAVE".
std::string DefaultKeyFormatter(const std::string& playerId, const std::string& slotId);

/// Stores `text` under `key` and writes the store to disk. Empty on success, else why (the
/// store refused the key or text, or the file could not be written).
std::string StorePreference(const std::string& key, const std::string& text, bool flush);

template <SavedRecord T>
class PlayerPrefsDataSourceParameters : public DataSourceParameters<T> {
public:
    PlayerPrefsDataSourceParameters(std::string slot,
                                    typename DataSourceParameters<T>::Provider provider,
                                    KeyFormatter keyFormatter = {})
        : DataSourceParameters<T>(std::move(slot), std::move(provider)),
          formatter(keyFormatter ? std::move(keyFormatter) : &DefaultFormatter) {}

    static std::string DefaultFormatter(const std::string& playerId, const std::string& slotId) {
        return DefaultKeyFormatter(playerId, slotId);
    }

    KeyFormatter formatter;
};

template <SavedRecord T>
class PlayerPrefsSource : public DataSource<PlayerPrefsDataSourceParameters<T>, T> {
public:
    /// An absent or empty key is given the default record (not yet flushed), which is
    /// answered. A stored null is an unsuccessful "empty record", left as it is; text that is
    /// not a record ends the task with its error.
    eng::Task<SerializationResult<T>> LoadDataAsync(std::string playerId) override {
        const auto& parameters = Require();
        const std::string key = parameters.formatter(playerId, parameters.slotId);
        const std::string text = eng::Prefs::GetString(key);
        if (text.empty()) {
            auto record = parameters.DefaultProvider();
            if (!record)
                co_return SerializationResult<T>::GetErrorResult("no default record");
            if (std::string failed = StorePreference(key, SerializeRecord(*record, false), false);
                !failed.empty())
                eng::Log::Error("{}", failed);
            co_return SerializationResult<T>::GetSuccessResult(std::move(record));
        }
        auto record = ParseRecord<T>(text, "preference '" + key + "'");
        if (!record)
            co_return SerializationResult<T>::GetErrorResult("empty record");
        co_return SerializationResult<T>::GetSuccessResult(std::move(record));
    }

    eng::Task<SerializationResult<T>> SaveDataAsync(std::string playerId,
                                                    std::shared_ptr<T> data) override {
        const auto& parameters = Require();
        if (!data)
            throw std::invalid_argument("the preferences source was given no record to save");
        const std::string key = parameters.formatter(playerId, parameters.slotId);
        if (std::string failed = StorePreference(key, SerializeRecord(*data, false), true);
            !failed.empty())
            throw std::runtime_error(failed);
        co_return SerializationResult<T>::GetSuccessResult(std::move(data));
    }

private:
    const PlayerPrefsDataSourceParameters<T>& Require() const {
        if (!this->TypedParameters())
            throw std::runtime_error("the preferences source was given no preferences parameters");
        return *this->TypedParameters();
    }
};

}  // namespace vindle::tallow
