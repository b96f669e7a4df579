#pragma once
// A fresh engine per test, and a component that writes its hooks into a journal.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/engine.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"

namespace eng::test {

struct Journal {
    std::vector<std::string> lines;
    void Add(std::string line) { lines.push_back(std::move(line)); }
    /// Lines that start with `prefix`, for tests that watch one object.
    std::vector<std::string> Starting(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& l : lines)
            if (l.rfind(prefix, 0) == 0)
                out.push_back(l);
        return out;
    }
    /// Lines that contain `fragment`.
    std::vector<std::string> With(const std::string& fragment) const {
        std::vector<std::string> out;
        for (const auto& l : lines)
            if (l.find(fragment) != std::string::npos)
                out.push_back(l);
        return out;
    }
    void Clear() { lines.clear(); }
};

/// Writes "<label>.<Hook>" for every hook; an action per hook lets a test act from inside.
class Recorder : public Component {
public:
    Recorder(Journal& journal, std::string label) : journal_(journal), label_(std::move(label)) {}

    std::function<void()> onAwake, onEnable, onStart, onUpdate, onFixedUpdate, onLateUpdate,
        onDisable, onDestroy;

    void Awake() override { Note("Awake", onAwake); }
    void OnEnable() override { Note("OnEnable", onEnable); }
    void Start() override { Note("Start", onStart); }
    void FixedUpdate() override { Note("FixedUpdate", onFixedUpdate); }
    void Update() override { Note("Update", onUpdate); }
    void LateUpdate() override { Note("LateUpdate", onLateUpdate); }
    void OnDisable() override { Note("OnDisable", onDisable); }
    void OnDestroy() override { Note("OnDestroy", onDestroy); }

    const std::string& Label() const { return label_; }

private:
    void Note(const char* hook, const std::function<void()>& action) {
        journal_.Add(label_ + "." + hook);
        if (action)
            action();
    }
    Journal& journal_;
    std::string label_;
};

class SceneTest : public ::testing::Test {
protected:
    void Frame(int count = 1) { engine.RunFrames(count); }
    Recorder& Record(SceneObject& object, const std::string& label) {
        return object.AddComponent<Recorder>(journal, label);
    }

    // The journal outlives the engine: its destroy hooks still write.
    LogCapture log;
    Journal journal;
    Engine engine;
};

}  // namespace eng::test
