#pragma once
// Internal to engine/anim: which system of kind S belongs to which engine. A system registers
// itself with the engine that is current when it is made and leaves when it is destroyed, so
// shortcuts like DOMove reach the running engine's system without a global that outlives it.

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/scene/engine.hpp"

namespace eng::detail {

template <class S>
class PerEngine {
public:
    static void Add(const Engine* engine, S* system) { Table().emplace_back(engine, system); }
    static void Remove(const S* system) {
        auto& t = Table();
        t.erase(
            std::remove_if(t.begin(), t.end(), [&](const auto& e) { return e.second == system; }),
            t.end());
    }
    static S* Find(const Engine* engine) {
        if (!engine)
            return nullptr;
        for (const auto& [e, s] : Table())
            if (e == engine)
                return s;
        return nullptr;
    }
    /// The current engine's system, added to it on first use. Throws std::logic_error without a
    /// running engine.
    static S& Get() {
        Engine* engine = Engine::Current();
        if (!engine)
            throw std::logic_error("no running engine");
        if (S* s = Find(engine))
            return *s;
        return engine->AddSystem<S>();
    }

private:
    static std::vector<std::pair<const Engine*, S*>>& Table() {
        static std::vector<std::pair<const Engine*, S*>> table;
        return table;
    }
};

}  // namespace eng::detail
