#pragma once
// PlayerModel<T>: the record model, one registered per record type. It holds the live record,
// runs loads and saves through its data source, calls the record's hooks and tells its
// listeners.
//
// - One operation at a time: a load or save asked for while another runs waits for it, so
//   saves land in the order asked and never race each other's results.
// - A save answers the record the source kept. When that is another record (a conflict was
//   resolved) it is copied into the live record, which stays the same object: whoever holds
//   Data() keeps holding the live record.
// - A successful load makes the loaded record Data(). A source that answers success without a
//   record counts as a failure; Data() never becomes nothing.
// - Initialize starts a new session: what earlier operations answer afterwards is discarded,
//   and operations still queued from before are dropped.
// - An error raised by the source or a hook ends the operation's task with it; the routines
//   raise it in the routine that waits. A source's error is also logged, since nobody looks at
//   an unwaited save.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/routine/routine.hpp"
#include "engine/routine/task.hpp"
#include "engine/scene/ref.hpp"
#include "persistence/data_source.hpp"
#include "persistence/player_data_base.hpp"
#include "persistence/save_data_listener.hpp"
#include "persistence/serialization_result.hpp"
#include "persistence/tallow_singleton.hpp"

namespace vindle::tallow {

/// One-shot signal that an operation's answer has arrived; the routines poll it.
class CompletionFlag {
public:
    void Set() { set_ = true; }
    bool IsSet() const { return set_; }

private:
    bool set_ = false;
};

template <SavedRecord T>
class PlayerModel : public Singleton<PlayerModel<T>> {
public:
    using ErrorHandler = std::function<void(const SerializationResult<T>&)>;

    /// Stores the three and makes Data() the default provider's record; nothing is loaded.
    void Initialize(std::string playerId,
                    std::shared_ptr<DataSourceParameters<T>> dataSourceParameters,
                    std::shared_ptr<DataSource<T>> dataSource) {
        ++session_;
        playerId_ = std::move(playerId);
        parameters_ = std::move(dataSourceParameters);
        source_ = std::move(dataSource);
        data_ = parameters_ ? parameters_->DefaultProvider() : nullptr;
        if (!data_) {
            eng::Log::Error("{} model: the default provider gave no record; using a new one",
                            RecordName());
            data_ = NewRecord();
        }
    }

    /// The live record; null before Initialize.
    const std::shared_ptr<T>& Data() const { return data_; }
    const std::string& PlayerId() const { return playerId_; }
    const std::shared_ptr<DataSourceParameters<T>>& CurrentParameters() const {
        return parameters_;
    }
    const std::shared_ptr<DataSource<T>>& Source() const { return source_; }

    /// Runs LoadDataAsync and ends once its answer is in, raising the task's error if it
    /// failed. A source that answers at once ends it within its first step.
    eng::Routine LoadData(ErrorHandler onError = {}) {
        auto flag = std::make_shared<CompletionFlag>();
        eng::Task<void> task = LoadDataAsync(flag, std::move(onError));
        co_await WaitFor(std::move(flag), std::move(task));
    }
    eng::Routine SaveData(ErrorHandler onError = {}) {
        auto flag = std::make_shared<CompletionFlag>();
        eng::Task<void> task = SaveDataAsync(flag, std::move(onError));
        co_await WaitFor(std::move(flag), std::move(task));
    }

    eng::Task<void> LoadDataAsync(std::shared_ptr<CompletionFlag> completionSource = nullptr,
                                  ErrorHandler onError = {}) {
        return Enqueue(false, std::move(completionSource), std::move(onError));
    }
    eng::Task<void> SaveDataAsync(std::shared_ptr<CompletionFlag> completionSource = nullptr,
                                  ErrorHandler onError = {}) {
        return Enqueue(true, std::move(completionSource), std::move(onError));
    }

    /// Act on the registered model of this record type; nothing when there is none.
    static void AddSaveDataListener(ISaveDataListener<T>* listener) {
        if (PlayerModel* model = Singleton<PlayerModel<T>>::Instance())
            model->listeners_.Add(listener);
    }
    static void RemoveListener(ISaveDataListener<T>* listener) {
        if (PlayerModel* model = Singleton<PlayerModel<T>>::Instance())
            model->listeners_.Remove(listener);
    }
    std::size_t ListenerCount() const { return listeners_.Size(); }

private:
    static std::string RecordName() { return eng::detail::TypeName(typeid(T)); }

    static std::shared_ptr<T> NewRecord() {
        if constexpr (requires {
                          { T::GetDefaultData() } -> std::convertible_to<std::shared_ptr<T>>;
                      })
            return T::GetDefaultData();
        else
            return std::make_shared<T>();
    }

    static eng::Routine WaitFor(std::shared_ptr<CompletionFlag> flag, eng::Task<void> task) {
        for (;;) {
            if (flag->IsSet() || task.IsCompleted()) {
                if (task.IsFaulted())
                    std::rethrow_exception(task.Exception());
                co_return;
            }
            co_await eng::NextFrame{};
        }
    }

    eng::Task<void> Enqueue(bool save, std::shared_ptr<CompletionFlag> flag, ErrorHandler onError) {
        // The queue's tail is claimed before the operation starts, so an operation asked for
        // from inside this one's hooks or listeners still waits for it.
        eng::TaskCompletionSource<void> done;
        eng::Task<void> previous = std::exchange(queueTail_, done.GetTask());
        return Run(save, std::move(previous), std::move(done), session_, std::move(flag),
                   std::move(onError));
    }

    struct Finish {
        eng::TaskCompletionSource<void> done;
        std::shared_ptr<CompletionFlag> flag;
        ~Finish() {
            // Whatever happened, nobody waits forever on this operation.
            if (flag)
                flag->Set();
            done.TrySetResult();
        }
    };

    eng::Task<void> Run(bool save, eng::Task<void> previous, eng::TaskCompletionSource<void> done,
                        std::uint64_t session, std::shared_ptr<CompletionFlag> flag,
                        ErrorHandler onError) {
        Finish finish{std::move(done), flag};
        const eng::Ref<PlayerModel> self(this);
        if (previous)
            co_await previous;
        if (!self)
            co_return;
        if (session != session_) {
            eng::Log::Warning("{} model: dropped a {} asked for before it was set up again",
                              RecordName(), save ? "save" : "load");
            co_return;
        }
        if (!source_)
            throw std::logic_error(RecordName() + " model: load or save before Initialize");

        const std::shared_ptr<DataSource<T>> source = source_;
        source->Initialize(parameters_);
        const std::shared_ptr<T> live = data_;
        if (save)
            live->OnPreSave();

        SerializationResult<T> result;
        std::exception_ptr error;
        try {
            if (save)
                result = co_await source->SaveDataAsync(playerId_, live);
            else
                result = co_await source->LoadDataAsync(playerId_);
        } catch (...) {
            error = std::current_exception();
        }
        if (error) {
            LogError(save, error);
            std::rethrow_exception(error);
        }
        if (!self)
            co_return;
        if (session != session_) {
            eng::Log::Warning("{} model: discarded a {} answer from before it was set up again",
                              RecordName(), save ? "save" : "load");
            co_return;
        }
        if (result.wasSuccessful && !result.data)
            result = SerializationResult<T>::GetErrorResult("empty record");

        if (!result.wasSuccessful) {
            if (flag)
                flag->Set();
            if (onError)
                onError(result);
            co_return;
        }
        if (save) {
            if (result.data != live)
                *live = *result.data;
            if (flag)
                flag->Set();
            live->OnPostSave();
            PlayerModelExtensions::OnDataSaved(listeners_.Live(), live);
        } else {
            if (flag)
                flag->Set();
            data_ = result.data;
            data_->OnPostLoad();
            PlayerModelExtensions::OnDataLoaded(listeners_.Live(), data_);
        }
    }

    static void LogError(bool save, const std::exception_ptr& error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            eng::Log::Error("{} {} failed: {}", RecordName(), save ? "save" : "load", e.what());
        } catch (...) {
            eng::Log::Error("{} {} failed", RecordName(), save ? "save" : "load");
        }
    }

    std::string playerId_;
    std::shared_ptr<DataSourceParameters<T>> parameters_;
    std::shared_ptr<DataSource<T>> source_;
    std::shared_ptr<T> data_;
    SaveDataListenerSet<T> listeners_;
    eng::Task<void> queueTail_;
    std::uint64_t session_ = 0;
};

}  // namespace vindle::tallow
