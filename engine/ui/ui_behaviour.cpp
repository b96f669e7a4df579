/*
 * Keeps two process-wide counters, one for the interface's structure and one for its rectangles,
 * which caches compare with a stored number. Hierarchy and screen size changes are noticed only
 * when a version is asked for.
 */
#include "engine/ui/ui_behaviour.hpp"

#include "engine/input/screen.hpp"
#include "engine/scene/transform.hpp"

namespace eng {

namespace {

std::uint64_t g_structure = 1;
std::uint64_t g_rects = 1;
std::uint64_t g_seenHierarchy = ~std::uint64_t{0};
int g_seenWidth = 0;
int g_seenHeight = 0;

}  // namespace

UIBehaviour::UIBehaviour() {
    detail::TouchUiStructure();
}

UIBehaviour::~UIBehaviour() {
    detail::TouchUiStructure();
}

namespace detail {

std::uint64_t UiStructureVersion() {
    const std::uint64_t h = Transform::HierarchyVersion();
    if (h != g_seenHierarchy) {
        g_seenHierarchy = h;
        TouchUiStructure();
    }
    return g_structure;
}

void TouchUiStructure() {
    ++g_structure;
    // Rectangles depend on the structure, so their version moves too; the reverse does not hold.
    ++g_rects;
}

std::uint64_t UiRectVersion() {
    // Called for its side effect: a pending hierarchy change must reach g_rects before it is
    // returned.
    UiStructureVersion();
    if (Screen::Width() != g_seenWidth || Screen::Height() != g_seenHeight) {
        g_seenWidth = Screen::Width();
        g_seenHeight = Screen::Height();
        ++g_rects;
    }
    return g_rects;
}

void TouchUiRects() {
    ++g_rects;
}

}  // namespace detail

}  // namespace eng
