/*
 * Plays the platform library inside the process. StandInPlatform registers a bridge class with
 * JavaVm; a bridge object checks each call and passes it to StandInCore, which answers at once or
 * queues work for its single thread, and answers and events go back through callback proxies on
 * that thread. One mutex guards the player, store and listeners, another the queue and its flags.
 * Neither is taken while the other is held, and proxies are invoked with both free, so a callback
 * may call the bridge again.
 */
#include "sdk/platform/stand_in_platform.hpp"

#include <sys/utsname.h>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/json.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/paths.hpp"
#include "sdk/blobstore/base64.hpp"
#include "sdk/core/android_sdk.hpp"
#include "sdk/core/error_text.hpp"
#include "sdk/interop/java_proxy.hpp"
#include "sdk/interop/java_vm.hpp"
#include "sdk/interop/json_java_object.hpp"
#include "sdk/platform/stand_in_store.hpp"

namespace vindle::sdk {

namespace {

std::string UtcNow() {
    using namespace std::chrono;
    // Seconds and milliseconds come from the same reading, so they cannot straddle a second:
    // 1700000000123 ms gives .123.
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    // Fills the caller's own buffer, where gmtime would use one shared between threads.
    gmtime_r(&seconds, &utc);
    char text[96];
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 print as 2024-03.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(millis));
    return text;
}

// The message is embedded as text, so a JSON message ends up escaped inside the outer JSON and the
// receiver has to parse twice.
std::string EventText(const std::string& eventId, const std::string& eventMsg) {
    return eng::Json{{"eventId", eventId}, {"eventMsg", eventMsg}}.dump();
}

// One side of a player change: the id under "playerId", or an empty object when there was no
// player.
eng::Json Side(const std::optional<std::string>& playerId) {
    return playerId ? eng::Json{{"playerId", *playerId}} : eng::Json::object();
}

// A plain object of a given class that answers a fixed set of no-argument methods.
class FixedObject final : public JavaObjectImpl {
public:
    FixedObject(std::string className, std::function<JavaValue(std::string_view)> answer)
        : className_(std::move(className)), answer_(std::move(answer)) {}
    std::string ClassName() const override { return className_; }
    JavaValue Call(std::string_view method, std::span<const JavaValue> args) override {
        if (args.empty()) {
            if (method == "toString")
                return className_;
            // A null answer means the method is unknown, so an answer function cannot offer a
            // method that returns null.
            JavaValue v = answer_(method);
            if (!std::holds_alternative<std::monostate>(v))
                return v;
        }
        throw JavaException(className_ + " has no method " + std::string(method));
    }
    JavaValue Get(std::string_view member) override {
        throw JavaException(className_ + " has no member " + std::string(member));
    }

private:
    std::string className_;
    std::function<JavaValue(std::string_view)> answer_;
};

// The activity knows only getApplicationContext, besides toString, and returns the same context
// object each time. That context has no methods of its own but is not null, which is what the
// bridge's init asks for.
JavaObject MakeActivity() {
    auto context = JavaObject(std::make_shared<FixedObject>(
        "android.app.Application", [](std::string_view) { return JavaValue{}; }));
    return JavaObject(std::make_shared<FixedObject>(
        "android.app.Activity", [context](std::string_view method) -> JavaValue {
            if (method == "getApplicationContext")
                return context;
            return {};
        }));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The platform's state and its thread.

class StandInCore {
public:
    // settings_ is declared before store_ and therefore filled first, as the store's folder is
    // worked out from it. The thread starts last, once everything Run uses is in place.
    explicit StandInCore(StandInPlatformSettings settings)
        : settings_(std::move(settings)), store_(DataFolderOf(settings_)) {
        if (settings_.playerId.empty())
            settings_.playerId = StandInPlatformSettings().playerId;
        // uname only fills what the settings left empty; if it fails, those fields stay empty. An
        // empty model becomes the machine name, such as "x86_64".
        if (settings_.deviceModel.empty() || settings_.deviceOSVersion.empty()) {
            utsname name{};
            if (uname(&name) == 0) {
                if (settings_.deviceModel.empty())
                    settings_.deviceModel = name.machine;
                if (settings_.deviceOSVersion.empty())
                    settings_.deviceOSVersion = std::string(name.sysname) + " " + name.release;
            }
        }
        player_ = Player{settings_.playerId, settings_.handle};
        // No lock is needed yet, because the platform thread does not exist.
        store_.RememberPlayer(settings_.playerId, settings_.handle, settings_.preferredLanguage);
        thread_ = std::thread([this] { Run(); });
    }

    ~StandInCore() { Shutdown(); }

    // Read without a lock: the settings do not change after the constructor.
    const StandInPlatformSettings& Settings() const { return settings_; }
    const std::string& DataFolder() const { return store_.Folder(); }

    // The thread ---------------------------------------------------------------------------

    /// False once shut down.
    bool Post(std::function<void()> work) {
        {
            std::lock_guard lock(queueMutex_);
            // Refusing work once stopping means the queue can only shrink, so Run reaches its end.
            if (stopping_)
                return false;
            queue_.push_back(std::move(work));
        }
        // Notified after the lock is released, so the woken thread does not at once block on it.
        wake_.notify_one();
        return true;
    }

    // For callers that must learn of a shutdown: the refusal becomes a JavaException on their own
    // thread.
    void PostOrThrow(std::function<void()> work) {
        if (!Post(std::move(work)))
            throw JavaException("the Orvane platform has shut down");
    }

    // Work already queued is still run before the thread ends, even while the platform is held. A
    // second call returns at once.
    void Shutdown() {
        {
            std::lock_guard lock(queueMutex_);
            if (stopping_)
                return;
            // Set under the queue lock, so Run cannot miss it between testing its condition and
            // going to sleep.
            stopping_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable()) {
            if (thread_.get_id() == std::this_thread::get_id())
                thread_.detach();
            else
                thread_.join();
        }
    }

    void WaitUntilIdle() {
        if (std::this_thread::get_id() == thread_.get_id())
            throw std::logic_error("WaitUntilIdle on the platform thread would wait for itself");
        // Also what the answers asked of the platform in turn.
        std::unique_lock lock(queueMutex_);
        // A held thread takes nothing from the queue, so this throws instead of blocking for good.
        // Held with an empty queue is allowed.
        if (held_ && !queue_.empty())
            throw std::logic_error("WaitUntilIdle while the platform is held would never end");
        // An empty queue is not enough: the last item has left it while it is still running, which
        // working_ shows.
        idle_.wait(lock, [this] { return finished_ || (queue_.empty() && !working_); });
    }

    // Holding lets the current item finish and keeps later ones queued in order. Posting still
    // works meanwhile.
    void Hold(bool held) {
        {
            std::lock_guard lock(queueMutex_);
            held_ = held;
        }
        // Only a release needs a wake-up; a new hold is noticed when Run next tests its condition.
        if (!held)
            wake_.notify_one();
    }

    // Calls from the bridge ----------------------------------------------------------------

    void RegisterCallback(std::shared_ptr<JavaProxy> callback) {
        // Copied under the lock and posted after it, so the state lock is not held while the queue
        // lock is taken.
        std::optional<std::string> current;
        {
            std::lock_guard lock(stateMutex_);
            callback_ = std::move(callback);
            if (player_)
                current = player_->id;
        }
        if (current) {
            // A callback registered while player "a" is signed in is told as if "a" had just
            // arrived: current holds the id and previous is an empty object.
            PostEvent(
                EventText("onUserStateChange",
                          eng::Json{{"current", Side(current)}, {"previous", Side({})}}.dump()));
        }
    }

    // Listeners add up instead of replacing each other, and one registered twice is told twice.
    void RegisterConfigListener(std::shared_ptr<JavaProxy> listener) {
        std::lock_guard lock(stateMutex_);
        listeners_.push_back(std::move(listener));
    }

    // Takes the lock and leaves the building to CrashConfigLocked, which NotifyConfigChanged calls
    // with the lock already held; std::mutex cannot be locked twice by one thread.
    eng::Json CrashConfig() {
        std::lock_guard lock(stateMutex_);
        return CrashConfigLocked();
    }

    void SetAccessButton(bool visible) {
        std::lock_guard lock(stateMutex_);
        accessButton_ = visible;
    }
    bool AccessButtonVisible() {
        std::lock_guard lock(stateMutex_);
        return accessButton_;
    }

    std::optional<std::string> CurrentPlayerId() {
        std::lock_guard lock(stateMutex_);
        return player_ ? std::optional(player_->id) : std::nullopt;
    }

    /// The result object of a call answered at once.
    JavaObject AnswerNow(const std::function<StandInAnswer(const std::string& playerId)>& work) {
        // The work runs on the calling thread under the state lock, so it must not call core
        // methods that take that lock.
        std::lock_guard lock(stateMutex_);
        return JsonToJava(ResultObject(ForPlayerLocked(work)));
    }

    /// Answers on the platform thread through the call's result callback. The call belongs to
    /// the player signed in when it was made.
    void AnswerLater(std::shared_ptr<JavaProxy> callback,
                     std::function<StandInAnswer(const std::string& playerId)> work) {
        // Checked before queuing, so the caller gets the exception rather than the platform
        // thread.
        if (!callback)
            throw JavaException("a result callback is required");
        // The player's id is captured now. A read made as "a" and run after a switch to "b" still
        // answers with the data of "a".
        PostOrThrow([this, callback = std::move(callback), work = std::move(work),
                     player = CurrentPlayerId()] {
            eng::Json result;
            {
                // Covers only the work on the store. The callback below runs unlocked, so it may
                // make another call that needs the state.
                std::lock_guard lock(stateMutex_);
                result = ResultObject(
                    player ? work(*player)
                           : StandInAnswer(StandInFailure{StandInErrorCodes::NotSignedIn,
                                                          "No player is signed in"}));
            }
            Deliver(callback, "onResult", JsonToJava(std::move(result)));
        });
    }

    /// Work on the platform thread with nothing to answer, for the player signed in now.
    void DoLater(std::function<void(const std::string& playerId)> work) {
        auto player = CurrentPlayerId();
        // There is no callback to carry a failure, so the call is logged and dropped.
        if (!player) {
            eng::Log::Warning("Stand-in platform: dropped a call made while signed out");
            return;
        }
        PostOrThrow([this, work = std::move(work), player = *player] {
            std::lock_guard lock(stateMutex_);
            work(player);
        });
    }

    StandInStore& Store() { return store_; }  // under stateMutex_
    std::mutex& StateMutex() { return stateMutex_; }

    // Blob work calls this with stateMutex_ held, so a clock from the settings must not ask the
    // platform for its state.
    std::string Now() const { return settings_.clock ? settings_.clock() : UtcNow(); }

    // The first board with the name wins; null means there is no such board.
    const StandInLeaderboard* Board(const std::string& name) const {
        for (const auto& board : settings_.leaderboards) {
            if (board.name == name)
                return &board;
        }
        return nullptr;
    }

    // Scripted events ----------------------------------------------------------------------

    void ChangePlayer(std::optional<std::pair<std::string, std::string>> next) {
        // Both ids are gathered under the lock, while the messages are posted after it is
        // released.
        std::optional<std::string> previous;
        std::optional<std::string> current;
        {
            std::lock_guard lock(stateMutex_);
            if (player_)
                previous = player_->id;
            if (next) {
                // The store is told of the player before it becomes the current one, so later work
                // finds it known.
                store_.RememberPlayer(next->first, next->second, settings_.preferredLanguage);
                player_ = Player{next->first, next->second};
                current = next->first;
            } else {
                player_.reset();
            }
        }
        // A player leaving is told as an empty id; a first player as an empty previous side.
        eng::Json message = {{"current", current ? Side(current) : eng::Json{{"playerId", ""}}},
                             {"previous", Side(previous)}};
        // Going from "a" to "b" sends both ids. Signing out "a" sends current with an empty id and
        // previous "a". Choosing the same player again still sends the event.
        PostEvent(EventText("onUserStateChange", message.dump()));
        // The crash config contains the player id, so its listeners must hear too. The queue keeps
        // order, so they are told after the state change event.
        NotifyConfigChanged();
    }

    void PostEvent(std::string text) { PostToCallback("onVmEvent", std::move(text)); }
    void PostSocial(std::string text) { PostToCallback("onSocialEvent", std::move(text)); }

    // The foreground flag is part of the crash config, so each call notifies the listeners, even
    // if the value stays the same.
    void SetForeground(bool inForeground) {
        {
            std::lock_guard lock(stateMutex_);
            foreground_ = inForeground;
        }
        NotifyConfigChanged();
    }

    void SetRemoteBlob(const std::string& name, const BlobBytes& bytes) {
        // Encoded before queuing, so the caller's bytes are not needed after the call returns. The
        // time stamp is taken later, when the work runs.
        DoLater([this, name, base64 = Base64::Encode(bytes)](const std::string& player) {
            store_.SetRemoteBlob(player, name, base64, Now());
        });
    }

private:
    // Id and handle live and go together; signed out is the empty optional around them.
    struct Player {
        std::string id;
        std::string handle;
    };

    // Static, as it runs in the initializer list before store_ exists.
    static std::string DataFolderOf(const StandInPlatformSettings& settings) {
        return settings.dataFolder.empty() ? eng::Paths::PersistentDataPath() + "/OrvanePlatform"
                                           : settings.dataFolder;
    }

    // A result has either "error" with code and message, or "data", and never both.
    static eng::Json ResultObject(const StandInAnswer& answer) {
        if (const auto* failure = std::get_if<StandInFailure>(&answer))
            return {{"error", {{"code", failure->code}, {"message", failure->message}}}};
        return {{"data", std::get<eng::Json>(answer)}};
    }

    // The caller holds stateMutex_. The work runs for whoever is signed in at this moment.
    StandInAnswer ForPlayerLocked(const std::function<StandInAnswer(const std::string&)>& work) {
        if (!player_)
            return StandInFailure{StandInErrorCodes::NotSignedIn, "No player is signed in"};
        return work(player_->id);
    }

    // The caller holds stateMutex_, because the player and the foreground flag can change. While
    // signed out the player id is an empty text.
    eng::Json CrashConfigLocked() const {
        return {{"projectId", settings_.crashProjectId},
                {"playerId", player_ ? player_->id : ""},
                {"applicationId", settings_.applicationId},
                {"applicationVersion", settings_.applicationVersion},
                {"applicationBuildVersion", settings_.applicationBuildVersion},
                {"deviceModel", settings_.deviceModel},
                {"deviceOSVersion", settings_.deviceOSVersion},
                {"applicationIsInForeground", foreground_}};
    }

    void NotifyConfigChanged() {
        // The config is built when the work runs, so after two quick changes both notices may
        // already show the second one.
        PostOrThrow([this] {
            std::vector<std::shared_ptr<JavaProxy>> listeners;
            eng::Json config;
            {
                std::lock_guard lock(stateMutex_);
                // Listeners are told from a copy, without the lock, so one of them may register
                // another while being called.
                listeners = listeners_;
                config = CrashConfigLocked();
            }
            for (const auto& listener : listeners)
                Deliver(listener, "onConfigChanged", JsonToJava(config));
        });
    }

    // Only the pointer to the method name is queued, so it must outlive the work; the two callers
    // pass string literals.
    void PostToCallback(const char* method, std::string text) {
        PostOrThrow([this, method, text = std::move(text)] {
            std::shared_ptr<JavaProxy> callback;
            {
                std::lock_guard lock(stateMutex_);
                // Looked up on delivery, so a callback registered after the event was posted can
                // still receive it, and a replaced one does not.
                callback = callback_;
            }
            if (!callback) {
                eng::Log::Warning("Stand-in platform: no callback registered for {}", method);
                return;
            }
            Deliver(callback, method, text);
        });
    }

    // The platform thread survives whatever a callback does.
    static void Deliver(const std::shared_ptr<JavaProxy>& proxy, std::string_view method,
                        JavaValue argument) {
        try {
            const JavaValue args[] = {std::move(argument)};
            proxy->Invoke(method, args);
        } catch (...) {
            // The failure ends here, so the remaining listeners and the queued work still get
            // their turn.
            eng::Log::Error("Stand-in platform: {}.{} threw: {}", proxy->InterfaceName(), method,
                            ErrorText(std::current_exception()));
        }
    }

    // Runs one item at a time in the order posted, so answers and events keep the order of the
    // calls that caused them.
    void Run() {
        for (;;) {
            std::function<void()> work;
            {
                std::unique_lock lock(queueMutex_);
                // Stopping overrides a hold: with two items held back, a shutdown still runs both.
                wake_.wait(lock, [this] { return stopping_ || (!held_ && !queue_.empty()); });
                // The wait ends with an empty queue only when stopping, so this is the exit.
                if (queue_.empty()) {
                    finished_ = true;  // stopping, and everything asked has been answered
                    idle_.notify_all();
                    return;
                }
                work = std::move(queue_.front());
                queue_.pop_front();
                // Set under the same lock as the removal, so WaitUntilIdle cannot see an empty
                // queue and take a started item for a finished one.
                working_ = true;
            }
            try {
                // Called without the queue lock, so the work may post more work.
                work();
            } catch (...) {
                eng::Log::Error("Stand-in platform: {}", ErrorText(std::current_exception()));
            }
            // Destroys the captured callbacks and data before the item counts as done, and outside
            // the lock, since their destructors may run other code.
            work = nullptr;
            std::lock_guard lock(queueMutex_);
            working_ = false;
            // Work posted by this item is already in the queue, so waiters are woken only when
            // that is done as well.
            if (queue_.empty())
                idle_.notify_all();
        }
    }

    StandInPlatformSettings settings_;

    // Guards the store's contents and the fields down to accessButton_.
    std::mutex stateMutex_;
    StandInStore store_;
    std::optional<Player> player_;
    std::shared_ptr<JavaProxy> callback_;
    std::vector<std::shared_ptr<JavaProxy>> listeners_;
    bool foreground_ = true;
    bool accessButton_ = false;

    // Guards the queue and the flags down to stopping_. Both conditions wait on it.
    std::mutex queueMutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> queue_;
    bool working_ = false;
    bool held_ = false;
    bool finished_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

// ---------------------------------------------------------------------------------------------
// One com.velmora.orvane.api.VmOrvaneSdk object.

namespace {

// Turns Java-style calls into work on the core. It refers to the core weakly, so engine code may
// keep a bridge longer than the platform, and its calls then throw.
class StandInBridge final : public JavaObjectImpl {
public:
    explicit StandInBridge(std::weak_ptr<StandInCore> core) : core_(std::move(core)) {}

    std::string ClassName() const override { return std::string(kBridgeClass); }

    JavaValue Get(std::string_view member) override {
        throw JavaException(ClassName() + " has no member " + std::string(member));
    }

    JavaValue Call(std::string_view method, std::span<const JavaValue> args) override {
        // Keeps the core alive until this call returns, even if the platform is destroyed
        // meanwhile.
        auto core = core_.lock();
        if (!core)
            throw JavaException("the Orvane platform has shut down");
        if (method == "init") {
            Expect(method, args, 1);
            // The context is only checked for null and not kept.
            if (ArgAs<JavaObject>(args, 0).IsNull())
                throw JavaException("init needs the application context");
            std::lock_guard lock(mutex_);
            initialized_ = true;
            return {};
        }
        {
            // The lock covers the flag alone and is released before Dispatch, so calls on one
            // bridge do not wait for each other.
            std::lock_guard lock(mutex_);
            if (!initialized_)
                throw JavaException(std::string(method) + " called before init");
        }
        return Dispatch(*core, method, args);
    }

private:
    static void Expect(std::string_view method, std::span<const JavaValue> args,
                       std::size_t count) {
        // The count must match exactly, so an extra argument is refused like a missing one.
        if (args.size() != count)
            throw JavaException(std::string(kBridgeClass) + "." + std::string(method) + " takes " +
                                std::to_string(count) + " arguments, not " +
                                std::to_string(args.size()));
    }

    // The callback is the last argument. Call Expect first: with no arguments, size() - 1 wraps
    // round to the largest index.
    static std::shared_ptr<JavaProxy> Callback(std::span<const JavaValue> args) {
        return ArgAs<std::shared_ptr<JavaProxy>>(args, args.size() - 1);
    }

    // The board's stat for the current period, none for the one before (periods never roll
    // over here, so it is always empty), or why the board cannot be read.
    using BoardStat = std::variant<std::optional<std::string>, StandInFailure>;
    static BoardStat StatOf(StandInCore& core, const std::string& board, std::int32_t option) {
        // The board is looked up before the option is judged, so an unknown board gives NotFound
        // whatever the option.
        const StandInLeaderboard* found = core.Board(board);
        if (!found)
            return StandInFailure{StandInErrorCodes::NotFound,
                                  "No leaderboard named '" + board + "'"};
        if (option != 0 && option != 1)
            return StandInFailure{StandInErrorCodes::InvalidArgument,
                                  "Unknown leaderboard option " + std::to_string(option)};
        // For a board with stat "wins", option 0 gives "wins" and 1 gives no stat; 2 has already
        // failed as an invalid argument.
        return option == 0 ? std::optional(found->stat) : std::nullopt;
    }

    // Counts and kinds are checked on the calling thread, so a bad call throws to its caller.
    // Failures in the work itself, such as an unknown board, travel in the result instead.
    JavaValue Dispatch(StandInCore& core, std::string_view method,
                       std::span<const JavaValue> args) {
        // Only a reference is taken here. The store is used inside the work given to AnswerNow,
        // AnswerLater or DoLater, which runs with stateMutex_ held.
        auto& store = core.Store();
        if (method == "registerVelmoraCallback") {
            Expect(method, args, 1);
            auto callback = Callback(args);
            if (!callback)
                throw JavaException("registerVelmoraCallback needs a callback");
            core.RegisterCallback(std::move(callback));
            return {};
        }
        if (method == "getVmgSdkVersion") {
            Expect(method, args, 0);
            return core.Settings().sdkVersion;
        }
        if (method == "getVmgSymbolicationId") {
            Expect(method, args, 0);
            return core.Settings().symbolicationId;
        }
        if (method == "getCrashReporterConfig") {
            Expect(method, args, 0);
            return JsonToJava(core.CrashConfig());
        }
        if (method == "registerCrashReporterConfigChangeListener") {
            Expect(method, args, 1);
            auto listener = Callback(args);
            if (!listener)
                throw JavaException("the config listener is null");
            core.RegisterConfigListener(std::move(listener));
            return {};
        }
        if (method == "showVelmoraAccessButton" || method == "hideVelmoraAccessButton") {
            Expect(method, args, 1);
            if (ArgAs<JavaObject>(args, 0).IsNull())
                throw JavaException(std::string(method) + " needs the current activity");
            // Both names share the checks above; the name decides whether the button shows.
            core.SetAccessButton(method == "showVelmoraAccessButton");
            return {};
        }
        if (method == "getCurrentProfile") {
            Expect(method, args, 0);
            // Capturing by reference works here because AnswerNow runs the work before it returns.
            // The queued calls below copy their arguments instead.
            return core.AnswerNow(
                [&](const std::string& player) -> StandInAnswer { return store.Profile(player); });
        }
        if (method == "setPreferredLanguage") {
            Expect(method, args, 2);
            auto language = ArgAs<std::string>(args, 0);
            core.AnswerLater(Callback(args), [&store, language](const std::string& player) {
                return store.SetPreferredLanguage(player, language);
            });
            return {};
        }
        if (method == "getBlobs") {
            Expect(method, args, 1);
            core.AnswerLater(Callback(args), [&store](const std::string& player) {
                return store.BlobNames(player);
            });
            return {};
        }
        if (method == "readBlob") {
            Expect(method, args, 2);
            auto name = ArgAs<std::string>(args, 0);
            core.AnswerLater(Callback(args), [&store, name](const std::string& player) {
                return store.ReadBlob(player, name);
            });
            return {};
        }
        if (method == "writeBlob") {
            Expect(method, args, 3);
            auto name = ArgAs<std::string>(args, 0);
            // An optional, so a null text gets past the conversion and the store decides what it
            // means.
            auto base64 = ArgAs<std::optional<std::string>>(args, 1);
            core.AnswerLater(Callback(args),
                             [&core, &store, name, base64](const std::string& player) {
                                 return store.WriteBlob(player, name, base64, core.Now());
                             });
            return {};
        }
        if (method == "resolveConflict") {
            Expect(method, args, 3);
            auto name = ArgAs<std::string>(args, 0);
            // Passed on as the plain integer; the store interprets it.
            auto resolution = ArgAs<std::int32_t>(args, 1);
            core.AnswerLater(Callback(args),
                             [&core, &store, name, resolution](const std::string& player) {
                                 return store.ResolveConflict(player, name, resolution, core.Now());
                             });
            return {};
        }
        if (method == "getTopEntries" || method == "getEntriesAroundCurrentPlayer") {
            Expect(method, args, 4);
            auto board = ArgAs<std::string>(args, 0);
            auto max = ArgAs<std::int32_t>(args, 1);
            auto option = ArgAs<std::int32_t>(args, 2);
            // Decided now, because method is a view of the caller's text and may be gone when the
            // queued work runs.
            const bool top = method == "getTopEntries";
            core.AnswerLater(Callback(args),
                             [&core, &store, board, max, option,
                              top](const std::string& player) -> StandInAnswer {
                                 BoardStat stat = StatOf(core, board, option);
                                 if (auto* failure = std::get_if<StandInFailure>(&stat))
                                     return *failure;
                                 const auto& current = std::get<std::optional<std::string>>(stat);
                                 // No stat means the previous period, which yields an empty page
                                 // rather than a failure.
                                 if (!current)
                                     return store.EmptyPage(max);
                                 return top ? store.TopEntries(*current, max)
                                            : store.EntriesAroundPlayer(*current, player, max);
                             });
            return {};
        }
        if (method == "getCurrentPlayerEntry") {
            Expect(method, args, 3);
            auto board = ArgAs<std::string>(args, 0);
            auto option = ArgAs<std::int32_t>(args, 1);
            core.AnswerLater(
                Callback(args),
                [&core, &store, board, option](const std::string& player) -> StandInAnswer {
                    BoardStat stat = StatOf(core, board, option);
                    if (auto* failure = std::get_if<StandInFailure>(&stat))
                        return *failure;
                    const auto& current = std::get<std::optional<std::string>>(stat);
                    // The previous period gives the store's "no entry" answer for this player,
                    // still as data and not as an error.
                    return current ? store.PlayerEntry(*current, player) : store.NoEntry(player);
                });
            return {};
        }
        if (method == "submitStat") {
            Expect(method, args, 2);
            auto stat = ArgAs<std::string>(args, 0);
            auto value = ArgAs<std::int32_t>(args, 1);
            // Thrown at once, as this call has no callback that could report it later.
            if (stat.empty())
                throw JavaException("submitStat needs a stat name");
            // Nothing is answered, and while signed out the stat is dropped with a warning.
            core.DoLater([&store, stat, value](const std::string& player) {
                store.SubmitStat(player, stat, value);
            });
            return {};
        }
        if (method == "getAchievements") {
            Expect(method, args, 1);
            core.AnswerLater(Callback(args), [&core, &store](const std::string& player) {
                // The list of achievements comes from the settings; the store combines it with the
                // player.
                return store.Achievements(player, core.Settings().achievements);
            });
            return {};
        }
        if (method == "unlockAchievement") {
            Expect(method, args, 2);
            auto name = ArgAs<std::string>(args, 0);
            core.AnswerLater(Callback(args), [&store, name](const std::string& player) {
                return store.UnlockAchievement(player, name);
            });
            return {};
        }
        throw JavaException(std::string(kBridgeClass) + " has no method " + std::string(method));
    }

    std::weak_ptr<StandInCore> core_;
    std::mutex mutex_;
    bool initialized_ = false;
};

}  // namespace

// ---------------------------------------------------------------------------------------------

StandInPlatform::StandInPlatform(StandInPlatformSettings settings)
    : core_(std::make_shared<StandInCore>(std::move(settings))) {
    // The class table is process-wide, so a strong reference in the constructor function would
    // keep the core alive for as long as the class stays registered.
    std::weak_ptr<StandInCore> weak = core_;
    JavaVm::RegisterClass(
        std::string(kBridgeClass),
        [weak](std::span<const JavaValue> args) -> std::shared_ptr<JavaObjectImpl> {
            if (!args.empty())
                throw JavaException("VmOrvaneSdk takes no arguments");
            // Refuses a new bridge early; a bridge checks again on each call, as the core may go
            // later.
            if (weak.expired())
                throw JavaException("the Orvane platform has shut down");
            return std::make_shared<StandInBridge>(weak);
        });
    // Gives callers the non-null application context that a bridge's init requires.
    JavaVm::SetCurrentActivity(MakeActivity());
}

StandInPlatform::~StandInPlatform() {
    // Unregistered first, so no new bridge can be made by name while the queue drains.
    JavaVm::UnregisterClass(kBridgeClass);
    JavaVm::SetCurrentActivity({});
    // Called outright because a bridge in the middle of a call may still own the core, whose
    // destructor would then not run here.
    core_->Shutdown();
}

const std::string& StandInPlatform::DataFolder() const {
    return core_->DataFolder();
}

std::optional<std::string> StandInPlatform::CurrentPlayerId() const {
    return core_->CurrentPlayerId();
}

bool StandInPlatform::AccessButtonVisible() const {
    return core_->AccessButtonVisible();
}

// Takes the same path as SignIn; the event differs only by whether a player was signed in before.
void StandInPlatform::SwitchPlayer(std::string playerId, std::string handle) {
    core_->ChangePlayer(std::pair(std::move(playerId), std::move(handle)));
}

void StandInPlatform::SignOut() {
    core_->ChangePlayer(std::nullopt);
}

void StandInPlatform::SignIn(std::string playerId, std::string handle) {
    core_->ChangePlayer(std::pair(std::move(playerId), std::move(handle)));
}

void StandInPlatform::SendEvent(std::string eventId, std::string eventMsg) {
    core_->PostEvent(EventText(eventId, eventMsg));
}

// The text goes out as given, without the eventId and eventMsg wrapping that SendEvent adds.
void StandInPlatform::SendEventText(std::string text) {
    core_->PostEvent(std::move(text));
}

// Also sent as given, but to the callback's onSocialEvent instead of onVmEvent.
void StandInPlatform::SendSocialEvent(std::string text) {
    core_->PostSocial(std::move(text));
}

void StandInPlatform::SetRemoteBlob(std::string name, BlobBytes bytes) {
    core_->SetRemoteBlob(name, bytes);
}

void StandInPlatform::SetApplicationForeground(bool inForeground) {
    core_->SetForeground(inForeground);
}

void StandInPlatform::Hold(bool held) {
    core_->Hold(held);
}

void StandInPlatform::WaitUntilIdle() {
    core_->WaitUntilIdle();
}

}  // namespace vindle::sdk
