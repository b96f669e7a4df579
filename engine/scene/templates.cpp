/*
 * Keeps the object blueprints registered by path in the engine state and turns them into live
 * objects. Registration stores a builder under a checked path; the template's JSON is read only
 * when something first asks for it. Instantiating fetches that data, creates an inactive root,
 * lets the builder fill it and activates it last, so a builder that throws leaves no half-built
 * object behind. A path must be registered before it can be looked up.
 */
#include "engine/scene/templates.hpp"

#include <stdexcept>

#include "engine/core/log.hpp"
#include "engine/platform/resources.hpp"
#include "engine/scene/engine_state.hpp"

namespace eng {

namespace {

// Checks one segment per turn: "Items/Coin" passes as "Items", then "Coin". "/Coin", "Items/" and
// "Items//Coin" each yield an empty segment and fail, and refusing ".." keeps the joined name
// under "Templates/".
bool ValidPath(std::string_view path) {
    if (path.empty() || path.find('\\') != std::string_view::npos)
        return false;
    for (;;) {
        const std::size_t slash = path.find('/');
        const std::string_view segment = path.substr(0, slash);
        if (segment.empty() || segment == "." || segment == "..")
            return false;
        if (slash == std::string_view::npos)
            return true;
        path.remove_prefix(slash + 1);
    }
}

}  // namespace

std::string_view Template::Name() const {
    const std::string_view path = path_;
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

Json& Template::Data() {
    if (data_)
        return *data_;
    const std::string resource = "Templates/" + path_;
    // Stays in place when the resource is absent, malformed or not an object, so a builder can
    // count on getting an object.
    Json data = Json::object();
    if (std::optional<std::string> text = Resources::LoadText(resource)) {
        try {
            Json parsed = ParseJson(*text, resource);
            if (!parsed.is_object())
                Log::Error("Template data '{}' is not a JSON object; using defaults", resource);
            else
                data = std::move(parsed);
        } catch (const JsonError& e) {
            Log::Error("Template data '{}' is not valid JSON ({}); using defaults", resource,
                       e.Reason());
        }
    }
    // The fallback is cached too: a broken file is logged once rather than at each instancing, and
    // is not read again.
    data_ = std::move(data);
    return *data_;
}

Template& Templates::Register(std::string path, Template::Builder builder) {
    if (!ValidPath(path))
        throw std::invalid_argument("Templates::Register: bad template path '" + path + "'");
    auto& templates = detail::State().templates;
    if (auto it = templates.find(path); it != templates.end()) {
        Log::Warning("Templates::Register: replacing the builder of '{}'", path);
        // Only the builder changes, so references handed out earlier and data already edited stay
        // valid.
        it->second->builder_ = std::move(builder);
        return *it->second;
    }
    auto blueprint = std::unique_ptr<Template>(new Template(path, std::move(builder)));
    // Taken before the pointer moves into the map; the heap object keeps its address.
    Template& added = *blueprint;
    templates.emplace(std::move(path), std::move(blueprint));
    return added;
}

Template* Templates::Find(std::string_view path) {
    auto& templates = detail::State().templates;
    auto it = templates.find(path);
    return it == templates.end() ? nullptr : it->second.get();
}

Json& Templates::Data(std::string_view path) {
    Template* blueprint = Find(path);
    if (!blueprint)
        throw std::invalid_argument("Templates::Data: no template at '" + std::string(path) + "'");
    return blueprint->Data();
}

std::vector<Template*> Templates::LoadAll(std::string_view folder) {
    while (!folder.empty() && folder.back() == '/')
        folder.remove_suffix(1);
    // The added slash keeps "Items" from matching "ItemsOld/Coin". An empty folder gives an empty
    // prefix and so the top-level templates.
    const std::string prefix = folder.empty() ? std::string() : std::string(folder) + "/";
    std::vector<Template*> found;
    // The map is ordered by path, so one folder's templates come out sorted by name.
    auto& templates = detail::State().templates;
    for (auto it = templates.lower_bound(prefix); it != templates.end(); ++it) {
        const std::string& path = it->first;
        if (path.compare(0, prefix.size(), prefix) != 0)
            break;
        // A further slash means a deeper folder: for "Items", "Items/Coin" is kept and
        // "Items/Gems/Red" is skipped.
        if (path.find('/', prefix.size()) == std::string::npos)
            found.push_back(it->second.get());
    }
    return found;
}

SceneObject& Instantiate(Template& blueprint, Transform* parent, bool active) {
    detail::EngineState& state = detail::State();
    const Json& data = blueprint.Data();
    // Built inactive, so that no Awake runs before the whole tree and its values exist.
    SceneObject& root = state.NewObject(std::string(blueprint.Name()) + "(Clone)", parent, false);
    try {
        if (blueprint.builder_)
            blueprint.builder_(root, data);
    } catch (const JsonError& e) {
        // Removed before the exception leaves, since the caller gets no reference through which to
        // destroy it.
        state.DestroyImmediate(root);
        // A value the builder refused is a fault of the template's file: say which.
        if (e.Source().empty())
            throw JsonError(e.Path(), e.Reason(), "Templates/" + blueprint.path_ + ".json");
        throw;
    } catch (...) {
        state.DestroyImmediate(root);
        throw;
    }
    if (active)
        root.SetActive(true);
    return root;
}

SceneObject* Instantiate(std::string_view path, Transform* parent, bool active) {
    Template* blueprint = Templates::Find(path);
    if (!blueprint) {
        Log::Error("Instantiate: no template registered at '{}'", path);
        return nullptr;
    }
    return &Instantiate(*blueprint, parent, active);
}

}  // namespace eng
