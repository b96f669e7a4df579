/*
 * Turns terms into on-screen text. A lookup goes through one shared table, filled on first use and
 * kept until Reset; a missing term comes back as itself. LocalizedText holds a term and its
 * parameters, and on each change it looks the term up, fills in the parameters and writes the
 * result to its text element.
 */
#include "core/localization.hpp"

#include <map>
#include <optional>

#include "engine/core/json.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/resources.hpp"
#include "engine/scene/scene_object.hpp"

namespace vindle {

namespace {

// The transparent comparator lets find and contains take a string_view without building a string.
struct Table {
    bool loaded = false;
    std::map<std::string, std::string, std::less<>> terms;
};

Table& Current() {
    static Table table;
    if (table.loaded)
        return table;
    // Set before loading, so a missing or broken table is tried and logged once, not on every
    // lookup.
    table.loaded = true;
    const std::optional<std::string> text = eng::Resources::LoadText(Localization::kTable);
    if (!text) {
        eng::Log::Warning("No localisation table {}; terms show as written", Localization::kTable);
        return table;
    }
    try {
        const eng::Json json = eng::ParseJson(*text, Localization::kTable);
        const eng::Json& language = json.at(std::string(Localization::kDefaultLanguage));
        for (auto it = language.begin(); it != language.end(); ++it) {
            if (!it.value().is_string())
                throw std::invalid_argument("the term " + it.key() + " is not a text");
            table.terms.emplace(it.key(), it.value().get<std::string>());
        }
    } catch (const std::exception& e) {
        eng::Log::Error("The localisation table {} cannot be read: {}", Localization::kTable,
                        e.what());
        // Drops the terms read before the failure: the table is either complete or empty.
        table.terms.clear();
    }
    return table;
}

}  // namespace

namespace Localization {

const std::string& Lookup(std::string_view term) {
    Table& table = Current();
    if (auto it = table.terms.find(term); it != table.terms.end())
        return it->second;
    // Kept so the answer can be a reference; only terms the table lacks land here.
    static thread_local std::string missing;
    // The next missing term on this thread overwrites this text, so callers copy it if they keep
    // it.
    missing.assign(term);
    return missing;
}

bool HasTerm(std::string_view term) {
    return Current().terms.contains(term);
}

void Reset() {
    Table& table = Current();
    table.terms.clear();
    table.loaded = false;
}

// Scans once from left to right; inserted values are not searched again. For "Level {[VALUE]}"
// with VALUE "5", open is 6 and close 13, so the name is the 5 characters from 8, "Level " and "5"
// are appended, and the scan goes on at 15.
std::string ApplyParameters(std::string_view text,
                            const std::vector<std::pair<std::string, std::string>>& parameters) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find("{[", at);
        if (open == std::string_view::npos)
            break;
        const std::size_t close = text.find("]}", open + 2);
        // An opening without its end stays as written, through the final append.
        if (close == std::string_view::npos)
            break;
        const std::string_view name = text.substr(open + 2, close - open - 2);
        out.append(text.substr(at, open - at));
        bool replaced = false;
        for (const auto& [key, value] : parameters)
            if (key == name) {
                out += value;
                replaced = true;
                break;
            }
        if (!replaced)
            out.append(text.substr(open, close + 2 - open));
        at = close + 2;
    }
    out.append(text.substr(std::min(at, text.size())));
    return out;
}

}  // namespace Localization

void LocalizedText::Awake() {
    if (!text)
        text = GetSceneObject().GetComponent<eng::Text>();
    // Shows whatever term and parameters were set while there was no text element to write to.
    Apply();
}

void LocalizedText::SetTerm(std::string_view term) {
    if (term_ == term)
        return;
    term_.assign(term);
    Apply();
}

void LocalizedText::SetParameter(std::string_view name, std::string_view value) {
    for (auto& [key, current] : parameters_)
        if (key == name) {
            if (current == value)
                return;
            current.assign(value);
            Apply();
            return;
        }
    // Reached only for a new name, so each name is held once.
    parameters_.emplace_back(std::string(name), std::string(value));
    Apply();
}

void LocalizedText::SetParameter(std::string_view name, int value) {
    SetParameter(name, std::to_string(value));
}

std::string LocalizedText::Shown() const {
    return Localization::ApplyParameters(Localization::Lookup(term_), parameters_);
}

void LocalizedText::Apply() {
    if (eng::Text* target = text.Get())
        target->SetText(Shown());
}

}  // namespace vindle
