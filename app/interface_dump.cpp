/*
 * Turns the interface as it stands at the moment of the call into JSON, one entry per shown
 * element, and writes such a dump to a file.
 */
#include "app/interface_dump.hpp"

#include "engine/input/screen.hpp"
#include "engine/ui/ui_query.hpp"
#include "engine/ui/ui_system.hpp"

namespace vindle::app {

eng::Json DescribeInterface(int frame) {
    // Starts as an array rather than a null value, so "elements" is an empty list when there is no
    // interface system.
    eng::Json elements = eng::Json::array();
    if (eng::UiSystem* ui = eng::UiSystem::Current())
        for (const eng::UiElementInfo& e : eng::DescribeShownElements(*ui))
            elements.push_back({{"path", e.path},
                                {"rect",
                                 {{"x", e.screenRect.x},
                                  {"y", e.screenRect.y},
                                  {"width", e.screenRect.width},
                                  {"height", e.screenRect.height}}},
                                {"text", e.text},
                                {"interactable", e.interactable}});
    return {{"frame", frame},
            {"screen", {{"width", eng::Screen::Width()}, {"height", eng::Screen::Height()}}},
            {"elements", std::move(elements)}};
}

// The status goes back to the caller unprinted; RunWindowed turns a failure into a message and a
// non-zero exit code.
eng::IoStatus WriteInterfaceDump(const std::string& path, const eng::Json& dump) {
    return eng::Files::WriteAllTextAtomic(path, eng::DumpJson(dump, 2) + "\n");
}

}  // namespace vindle::app
