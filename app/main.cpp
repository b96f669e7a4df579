// The game's executable. Until the window and the menus exist it runs headless: it starts the
// engine and the games service SDK the way the device build does, then runs a number of frames.

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "engine/core/log.hpp"
#include "engine/platform/paths.hpp"
#include "engine/routine/main_thread.hpp"
#include "engine/scene/engine.hpp"
#include "sdk/platform/sdk_launch.hpp"

namespace {

struct Options {
    std::string resources;
    std::string data;
    int frames = 600;
    bool noPlatform = false;
};

}  // namespace

int main(int argc, char** argv) {
    Options options;
    CLI::App cli{"Vindle: a tilting-board game"};
    cli.add_option("--resources", options.resources, "Resource folder (levels, templates, data)");
    cli.add_option("--data", options.data, "Persistent data folder (saves, preferences)");
    cli.add_option("--frames", options.frames, "Frames to run headless")
        ->check(CLI::PositiveNumber);
    cli.add_flag("--no-platform", options.noPlatform,
                 "Run without the stand-in games service platform (no-op SDK)");
    CLI11_PARSE(cli, argc, argv);

    if (!options.resources.empty())
        eng::Paths::SetResourceRoot(options.resources);
    if (!options.data.empty())
        eng::Paths::SetPersistentDataPath(options.data);

    eng::MainThread::SetMainThread();
    eng::Engine engine;

    auto platformSettings =
        vindle::sdk::StandInPlatformSettings::Load(vindle::sdk::DefaultStandInSettingsPath());
    if (options.noPlatform)
        platformSettings.enabled = false;
    vindle::sdk::SdkLaunch sdk = vindle::sdk::LaunchSdk(std::move(platformSettings));

    constexpr float kFrameTime = 1.0f / 60.0f;
    engine.RunFrames(options.frames, kFrameTime);
    eng::Log::Info("Ran {} frames headless", options.frames);
    return 0;
}
