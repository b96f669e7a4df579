#pragma once
// Templates: object blueprints by resource path ("Items/Coin").
//
// A template is a builder function plus its authored data, the JSON resource
// "Templates/<path>" read on first use (absent: an empty object). The data stays mutable
// (Templates::Data), so code may change values before instancing; the builder reads them into
// the new object before any of its Awake hooks run.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/json.hpp"

namespace eng {

class SceneObject;
class Transform;

class Template {
public:
    using Builder = std::function<void(SceneObject& root, const Json& data)>;

    Template(const Template&) = delete;
    Template& operator=(const Template&) = delete;

    const std::string& Path() const { return path_; }
    /// The last segment of the path ("Coin").
    std::string_view Name() const;
    /// The authored data, read from the resources on first use.
    Json& Data();

private:
    friend class Templates;
    friend SceneObject& Instantiate(Template&, Transform*, bool);
    Template(std::string path, Builder builder)
        : path_(std::move(path)), builder_(std::move(builder)) {}

    std::string path_;
    Builder builder_;
    std::optional<Json> data_;
};

class Templates {
public:
    /// Throws std::invalid_argument for an empty path or one with empty, "." or ".."
    /// segments. Registering a path again replaces its builder and keeps its data.
    static Template& Register(std::string path, Template::Builder builder);
    static Template* Find(std::string_view path);
    /// The template's mutable data; throws std::invalid_argument for an unregistered path.
    static Json& Data(std::string_view path);
    /// The templates directly inside `folder`, sorted by name.
    static std::vector<Template*> LoadAll(std::string_view folder);
};

/// Builds an instance named "<Name>(Clone)" under `parent` (nullptr: a root of the current
/// scene). With `active` it is activated at the end, running its Awake and OnEnable hooks;
/// otherwise it stays inactive and gets no Awake until activated. An exception from the
/// builder removes the partial instance and propagates.
SceneObject& Instantiate(Template& blueprint, Transform* parent = nullptr, bool active = true);
/// As above by path; nullptr and an error line for an unregistered path.
SceneObject* Instantiate(std::string_view path, Transform* parent = nullptr, bool active = true);

}  // namespace eng
