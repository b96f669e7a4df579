/*
 * Tracks enabled event systems, newest last, each with the engine that was current when it was
 * enabled. Current() searches backwards for the running engine's entry, so disabling the newest
 * brings back the one before it.
 */
#include "engine/ui/event_system.hpp"

#include <algorithm>
#include <vector>

#include "engine/scene/engine.hpp"

namespace eng {

namespace {

struct Entry {
    EventSystem* system;
    Engine* engine;
};

std::vector<Entry>& Enabled() {
    static std::vector<Entry> enabled;
    return enabled;
}

}  // namespace

EventSystem* EventSystem::Current() {
    const Engine* engine = Engine::Current();
    const auto& list = Enabled();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->engine == engine)
            return it->system;
    return nullptr;
}

EventSystem::~EventSystem() {
    std::erase_if(Enabled(), [this](const Entry& e) { return e.system == this; });
}

void EventSystem::OnEnable() {
    // Removing an old entry first prevents duplicates and moves the system to the newest place.
    std::erase_if(Enabled(), [this](const Entry& e) { return e.system == this; });
    Enabled().push_back({this, Engine::Current()});
}

void EventSystem::OnDisable() {
    std::erase_if(Enabled(), [this](const Entry& e) { return e.system == this; });
}

}  // namespace eng
