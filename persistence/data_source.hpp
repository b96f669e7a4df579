#pragma once
// Data sources: each loads and saves one record type for a player id, as its parameters say.
//
//   DataSource<T>       the abstract source, holding the parameters it was last given
//   DataSource<P, T>    adds the parameters typed as P (none when they are of another type)
//   EmptySource<P, T>   both operations fail with "not implemented"; base of the cloud source

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/routine/task.hpp"
#include "persistence/serialization_result.hpp"

namespace vindle::tallow {

template <class T>
class DataSourceParameters {
public:
    using Provider = std::function<std::shared_ptr<T>()>;

    DataSourceParameters(std::string slot, Provider defaultProvider)
        : slotId(std::move(slot)), defaultProvider_(std::move(defaultProvider)) {}
    virtual ~DataSourceParameters() = default;

    /// Names the file, key or blob together with the player id.
    std::string slotId;

    /// Seconds the sources wait before their work. Nothing sets it.
    float ArtificialDelay() const { return 0.0f; }

    /// The record used when none is stored; null without a provider.
    std::shared_ptr<T> DefaultProvider() const {
        return defaultProvider_ ? defaultProvider_() : nullptr;
    }

private:
    Provider defaultProvider_;
};

template <class... A>
class DataSource;

template <class T>
class DataSource<T> {
public:
    virtual ~DataSource() = default;

    virtual void Initialize(std::shared_ptr<DataSourceParameters<T>> parameters) {
        parameters_ = std::move(parameters);
    }
    virtual eng::Task<SerializationResult<T>> SaveDataAsync(std::string playerId,
                                                            std::shared_ptr<T> data) = 0;
    virtual eng::Task<SerializationResult<T>> LoadDataAsync(std::string playerId) = 0;

    const std::shared_ptr<DataSourceParameters<T>>& Parameters() const { return parameters_; }

protected:
    std::shared_ptr<DataSourceParameters<T>> parameters_;
};

template <class P, class T>
class DataSource<P, T> : public DataSource<T> {
public:
    void Initialize(std::shared_ptr<DataSourceParameters<T>> parameters) override {
        DataSource<T>::Initialize(std::move(parameters));
        typedParameters_ = std::dynamic_pointer_cast<P>(this->parameters_);
    }

    /// The parameters as P; null when the source was given another kind.
    const std::shared_ptr<P>& TypedParameters() const { return typedParameters_; }

private:
    std::shared_ptr<P> typedParameters_;
};

template <class P, class T>
class EmptySource : public DataSource<P, T> {
public:
    eng::Task<SerializationResult<T>> SaveDataAsync(std::string, std::shared_ptr<T>) override {
        return NotImplemented();
    }
    eng::Task<SerializationResult<T>> LoadDataAsync(std::string) override {
        return NotImplemented();
    }

private:
    static eng::Task<SerializationResult<T>> NotImplemented() {
        return eng::Task<SerializationResult<T>>::FromException(
            std::make_exception_ptr(std::logic_error("not implemented")));
    }
};

}  // namespace vindle::tallow
