#pragma once
// A fresh engine with a physics world per test, object builders, and a component that writes
// every contact it receives into a journal.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/physics/box_collider_2d.hpp"
#include "engine/physics/circle_collider_2d.hpp"
#include "engine/physics/collider_2d.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody_2d.hpp"
#include "engine/scene/engine.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/time.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"

namespace eng::test {

/// Writes "<label> <event> <other object>" per contact; an action per event lets a test act
/// from inside a handler.
class ContactLog : public Component {
public:
    ContactLog(std::vector<std::string>& lines, std::string label)
        : lines_(lines), label_(std::move(label)) {}

    std::function<void(Collider2D&)> onEnter, onStay, onExit;
    std::function<void(const Collision2D&)> onCollisionEnter;
    Collision2D lastCollision;

    void OnTriggerEnter2D(Collider2D& other) override { Note("enter", other, onEnter); }
    void OnTriggerStay2D(Collider2D& other) override { Note("stay", other, onStay); }
    void OnTriggerExit2D(Collider2D& other) override { Note("exit", other, onExit); }
    void OnCollisionEnter2D(const Collision2D& c) override {
        lastCollision = c;
        lines_.push_back(label_ + " hit " + c.collider->GetSceneObject().Name());
        if (onCollisionEnter)
            onCollisionEnter(c);
    }
    void OnCollisionExit2D(const Collision2D& c) override {
        lines_.push_back(label_ + " unhit " + c.collider->GetSceneObject().Name());
    }

private:
    void Note(const char* what, Collider2D& other, const std::function<void(Collider2D&)>& fn) {
        lines_.push_back(label_ + " " + what + " " + other.GetSceneObject().Name());
        if (fn)
            fn(other);
    }
    std::vector<std::string>& lines_;
    std::string label_;
};

class PhysicsTest : public ::testing::Test {
protected:
    static constexpr float kStep = 0.02f;

    /// One frame of exactly one fixed step per call.
    void Step(int count = 1) {
        for (int i = 0; i < count; ++i)
            engine.Frame(kStep);
    }
    /// The journal since the last call.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }

    SceneObject& Object(const std::string& name, Vec2 position = {}, Transform* parent = nullptr) {
        SceneObject& o = CreateObject(name, parent);
        o.GetTransform().SetPosition({position.x, position.y, 0});
        return o;
    }
    Rigidbody2D& Body(SceneObject& o, RigidbodyType2D type, float gravityScale = 1.0f) {
        auto& rb = o.AddComponent<Rigidbody2D>();
        rb.SetBodyType(type);
        rb.SetGravityScale(gravityScale);
        return rb;
    }
    BoxCollider2D& Box(SceneObject& o, Vec2 size, bool trigger = false) {
        auto& c = o.AddComponent<BoxCollider2D>();
        c.SetSize(size);
        c.SetIsTrigger(trigger);
        return c;
    }
    CircleCollider2D& Circle(SceneObject& o, float radius, bool trigger = false) {
        auto& c = o.AddComponent<CircleCollider2D>();
        c.SetRadius(radius);
        c.SetIsTrigger(trigger);
        return c;
    }
    ContactLog& Listen(SceneObject& o, const std::string& label) {
        return o.AddComponent<ContactLog>(lines, label);
    }

    // The journal and log outlive the engine: destroy hooks still write.
    LogCapture log;
    std::vector<std::string> lines;
    Engine engine;
    PhysicsWorld& world = engine.AddSystem<PhysicsWorld>();
};

}  // namespace eng::test
