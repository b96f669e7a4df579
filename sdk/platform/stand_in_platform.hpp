#pragma once
// Our stand-in for the games service's platform library. While it lives, the interop knows the
// class com.velmora.orvane.api.VmOrvaneSdk and a current activity, so the device root runs for
// real off the device: its calls are answered as a games service would, callbacks arrive on a
// platform thread of its own (never the caller's), and what the service keeps (blobs,
// stats, achievements, the player's language) is kept in files per player.
//
// A signed-in local player (from the settings) is reported by one "onUserStateChange" event
// after each registerVelmoraCallback. Tests script what a real service would do on its own:
// sign-outs, player switches, another device writing a blob.
//
// One at a time per process: the interop has one class of that name.

#include <memory>
#include <optional>
#include <string>

#include "sdk/blobstore/blob_records.hpp"
#include "sdk/platform/stand_in_platform_settings.hpp"

namespace vindle::sdk {

class StandInCore;

class StandInPlatform {
public:
    /// Registers the bridge class and the current activity with the interop.
    explicit StandInPlatform(StandInPlatformSettings settings = {});
    /// Answers what was already asked, stops the platform thread and leaves the interop.
    /// Later calls on bridge objects still held fail with a JavaException.
    ~StandInPlatform();
    StandInPlatform(const StandInPlatform&) = delete;
    StandInPlatform& operator=(const StandInPlatform&) = delete;

    const std::string& DataFolder() const;
    /// None while signed out.
    std::optional<std::string> CurrentPlayerId() const;
    bool AccessButtonVisible() const;

    // What the service does by itself. Events reach the registered callback on the platform
    // thread, in the order scripted.

    /// Another player takes over: {"current": new, "previous": old}.
    void SwitchPlayer(std::string playerId, std::string handle);
    /// The player leaves: {"current": {"playerId": ""}, "previous": old}.
    void SignOut();
    /// A player arrives while signed out: {"current": new, "previous": {}}.
    void SignIn(std::string playerId, std::string handle);
    /// Any event; eventMsg is passed as written.
    void SendEvent(std::string eventId, std::string eventMsg);
    /// A raw event text, malformed ones included.
    void SendEventText(std::string text);
    void SendSocialEvent(std::string text);
    /// Another device wrote the current player's blob. When this device holds a copy of it, a
    /// conflict now waits: reads and writes answer it until it is resolved.
    void SetRemoteBlob(std::string name, BlobBytes bytes);
    /// Tells the crash-reporter listeners.
    void SetApplicationForeground(bool inForeground);

    /// Blocks until the platform thread has done everything asked of it so far, and what that
    /// asked of it in turn, and has nothing left to do. Not from the platform thread, nor
    /// while held (std::logic_error).
    void WaitUntilIdle();
    /// While held, the platform thread answers nothing new; what is asked meanwhile waits until
    /// released. Scripted runs hold it while a frame runs, so no frame sees an answer to what
    /// it asked itself, however fast the thread is.
    void Hold(bool held);

private:
    std::shared_ptr<StandInCore> core_;
};

}  // namespace vindle::sdk
