#pragma once
// `vindle --classic`: the classic game in the window or headless, from the options' classic
// level, touch script, frame bound and report.

#include "app/options.hpp"

namespace vindle::app {

class WindowRunner;

/// Until the frame bound (headless: the default bound when none), then the report. Errors go to
/// standard error in plain words and give exit code 2.
int RunClassicHeadless(const Options& options);
int RunClassicWindowed(WindowRunner& window, const Options& options);

}  // namespace vindle::app
