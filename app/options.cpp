/*
 * Turns the command line into one Options value, or into an exit code when the run must stop.
 * ParseOptions describes the options to CLI11 and uses the small text parsers twice: as validators
 * while the line is parsed, and afterwards to turn accepted text into values. Frame numbers are
 * parsed into locals first and reach the result only when they were given. TimeServerSettings and
 * ResolveRunMode work on the parsed values, filling in what the line left open.
 */
#include "app/options.hpp"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <ostream>

#include "engine/platform/paths.hpp"

namespace vindle::app {

namespace {

// Reads the whole text as a non-negative int. from_chars takes no leading space or plus sign,
// stops at the first character it cannot use and reports overflow, so "12" gives 12 while "",
// "+1", "12a", "-1" and "99999999999" give nullopt.
std::optional<int> ParseCount(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc{} || ptr != end || value < 0)
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::pair<std::string, std::optional<std::uint16_t>>> ParseTimeServer(
    std::string_view text) {
    std::string_view host = text;
    std::optional<std::uint16_t> port;
    // The last colon splits host from port, so in "a:1:2" the port is 2 and the host "a:1" is then
    // refused for its own colon. "host:" fails too, as an empty port is no count.
    if (const auto colon = text.rfind(':'); colon != std::string_view::npos) {
        host = text.substr(0, colon);
        const std::optional<int> number = ParseCount(text.substr(colon + 1));
        // The range is tested on the int, since the cast below would wrap: 65536 would become port
        // 0.
        if (!number || *number < 1 || *number > 65535)
            return std::nullopt;
        port = static_cast<std::uint16_t>(*number);
    }
    // all_of is true for an empty range, hence the separate test for an empty host. The cast is
    // needed because isalnum is undefined for negative char values.
    const bool hostOk = !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-';
    });
    if (!hostOk)
        return std::nullopt;
    return std::make_pair(std::string(host), port);
}

// Starts from the SntpSettings defaults and replaces only what was named, so a host without a port
// keeps the default port.
eng::SntpSettings TimeServerSettings(const Options& options) {
    eng::SntpSettings settings;
    if (!options.timeServerHost.empty())
        settings.host = options.timeServerHost;
    if (options.timeServerPort)
        settings.port = *options.timeServerPort;
    return settings;
}

std::optional<LevelChoice> ParseLevelChoice(std::string_view text) {
    // An empty name would make ByName() false and so read as pack 0, index 0.
    if (text.empty())
        return std::nullopt;
    // A colon commits the text to PACK:INDEX: "0:2" gives pack 0, index 2, while "0:x" and "0:2:1"
    // are refused rather than tried as names. Whether such a level exists is not checked here.
    if (const auto colon = text.find(':'); colon != std::string_view::npos) {
        const auto pack = ParseCount(text.substr(0, colon));
        const auto index = ParseCount(text.substr(colon + 1));
        if (!pack || !index)
            return std::nullopt;
        return LevelChoice{*pack, *index, {}};
    }
    // The name becomes part of a resource path: only a plain file name is taken.
    if (eng::Paths::SafePathSegment(text) != text)
        return std::nullopt;
    return LevelChoice{0, 0, std::string(text)};
}

RunMode ResolveRunMode(RunMode asked, bool displayAvailable) {
    // An explicit Windowed is returned even without a display, so the caller still has to handle a
    // window that cannot open.
    if (asked != RunMode::Auto)
        return asked;
    return displayAvailable ? RunMode::Windowed : RunMode::Headless;
}

ParsedOptions ParseOptions(int argc, const char* const* argv, std::ostream& out,
                           std::ostream& err) {
    ParsedOptions parsed;
    Options& o = parsed.options;
    CLI::App cli{"Vindle: a tilting-board game"};

    bool headless = false;
    bool windowed = false;
    auto* headlessFlag =
        cli.add_flag("--headless", headless, "Run without a window, on a fixed frame time");
    auto* windowedFlag =
        cli.add_flag("--windowed", windowed, "Open a window (the default when a display exists)");
    headlessFlag->excludes(windowedFlag);

    std::string level;
    const CLI::Validator levelCheck(
        [](std::string& text) -> std::string {
            if (ParseLevelChoice(text))
                return {};
            return "'" + text + "' is neither PACK:INDEX nor a level name";
        },
        "PACK:INDEX|NAME");
    cli.add_option("--level", level,
                   "Level to start at: PACK:INDEX, both from 0 (0:2 is the third level of pack "
                   "0), or a level name such as Level_3")
        ->check(levelCheck);
    cli.add_option("--data", o.data, "Folder for saves and preferences");
    cli.add_option("--resources", o.resources, "Resource folder (levels, templates, data)")
        ->check(CLI::ExistingDirectory);
    cli.add_option("--script", o.script, "Touch script to play from the first frame")
        ->check(CLI::ExistingFile);
    int frames = 0;
    // The option pointers are kept because count() later tells an option that was given from one
    // left out.
    auto* framesOption = cli.add_option("--frames", frames, "Stop after this many frames")
                             ->check(CLI::PositiveNumber);
    cli.add_option("--report", o.report, "Write a JSON report of the run to this file");
    int screenshotFrame = 0;
    auto* frameOption =
        cli.add_option("--screenshot-frame", screenshotFrame, "Frame to capture, from 1")
            ->check(CLI::PositiveNumber);
    auto* shotOption =
        cli.add_option("--screenshot", o.screenshot, "PNG file for the captured frame");
    // Each needs the other, which keeps the rule in Options that frame and file are both set or
    // both unset.
    frameOption->needs(shotOption);
    shotOption->needs(frameOption);
    auto* uiDumpOption = cli.add_option(
        "--ui-dump", o.uiDump,
        "Write what the interface shows, as JSON, to this file at the end of the run");
    int uiDumpFrame = 0;
    auto* uiDumpFrameOption =
        cli.add_option("--ui-dump-frame", uiDumpFrame, "Frame of the interface dump, from 1")
            ->check(CLI::PositiveNumber)
            ->needs("--ui-dump");
    cli.add_flag("--no-platform", o.noPlatform,
                 "Run without the stand-in games service platform (no-op SDK)");
    cli.add_flag("--classic", o.classic,
                 "Play the classic game; --level is then its level's number, from 0")
        // It has no interface elements to list.
        ->excludes(uiDumpOption);
    bool verbose = false;
    auto* verboseFlag =
        cli.add_flag("--verbose", verbose, "Show information lines too (same as --log-level info)");
    const std::map<std::string, eng::LogLevel> levels = {{"debug", eng::LogLevel::Debug},
                                                         {"info", eng::LogLevel::Info},
                                                         {"warning", eng::LogLevel::Warning},
                                                         {"error", eng::LogLevel::Error}};
    // The transformer replaces the name by its enum value, in any letter case. Excluding --verbose
    // means the override after parsing cannot undo a level asked for here.
    cli.add_option("--log-level", o.logLevel,
                   "Lowest level the console shows: debug, info, warning (the default) or error")
        ->transform(CLI::CheckedTransformer(levels, CLI::ignore_case))
        ->excludes(verboseFlag);

    cli.add_flag("--endless", o.endless, "Play the day's endless run instead of a level");
    std::string timeServer;
    const CLI::Validator serverCheck(
        [](std::string& text) -> std::string {
            return ParseTimeServer(text) ? "" : "'" + text + "' is not HOST or HOST:PORT";
        },
        "HOST[:PORT]");
    cli.add_option("--time-server", timeServer,
                   "The daily clock's time server, HOST or HOST:PORT (port 123 unless given)")
        ->check(serverCheck);

    try {
        cli.parse(argc, argv);
        // Thrown inside the try, so it leaves by the same path as CLI11's own errors. With
        // --frames 10, a capture at frame 10 is accepted and one at 11 is refused; without
        // --frames there is no bound to compare.
        if (framesOption->count() > 0 && frameOption->count() > 0 && screenshotFrame > frames)
            throw CLI::ValidationError("--screenshot-frame", "frame " +
                                                                 std::to_string(screenshotFrame) +
                                                                 " comes after the last frame (" +
                                                                 std::to_string(frames) + ")");
        if (framesOption->count() > 0 && uiDumpFrameOption->count() > 0 && uiDumpFrame > frames)
            throw CLI::ValidationError("--ui-dump-frame", "frame " + std::to_string(uiDumpFrame) +
                                                              " comes after the last frame (" +
                                                              std::to_string(frames) + ")");
        // The --level validator has already run and knows nothing of --classic: "0:2" passes it
        // but is no plain count, so it is refused here. Clearing the text keeps o.level unset, as
        // the number has gone to classicLevel.
        if (o.classic && !level.empty()) {
            const auto number = ParseCount(level);
            if (!number)
                throw CLI::ValidationError("--level",
                                           "with --classic it is the classic level's "
                                           "number (0, 1, ...), not '" +
                                               level + "'");
            o.classicLevel = *number;
            level.clear();
        }
    } catch (const CLI::ParseError& e) {
        // A request for help arrives as a ParseError too; exit() writes the help or the message to
        // the matching stream and returns the code.
        parsed.exit = cli.exit(e, out, err);
        return parsed;
    }

    o.mode = headless ? RunMode::Headless : windowed ? RunMode::Windowed : RunMode::Auto;
    if (verbose)
        o.logLevel = eng::LogLevel::Info;
    if (!level.empty())
        o.level = ParseLevelChoice(level);
    if (!timeServer.empty()) {
        // serverCheck accepted this text during parsing, so the result is dereferenced without a
        // test.
        const auto server = ParseTimeServer(timeServer);
        o.timeServerHost = server->first;
        o.timeServerPort = server->second;
    }
    if (framesOption->count() > 0)
        o.frames = frames;
    if (frameOption->count() > 0)
        o.screenshotFrame = screenshotFrame;
    if (uiDumpFrameOption->count() > 0)
        o.uiDumpFrame = uiDumpFrame;
    return parsed;
}

}  // namespace vindle::app
