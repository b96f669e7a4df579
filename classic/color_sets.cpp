/*
 * Reads colour sets from JSON and recolours pieces that already exist. Load fetches the resource
 * and parses it, FromJson checks its shape member by member, and the result is shared as constant
 * data. Nested ReadIn calls mirror the document's nesting, so a problem can be placed at, say, the
 * second set's pieces.
 */
#include "classic/color_sets.hpp"

#include "engine/platform/resources.hpp"

namespace vindle::classic {

namespace {

eng::Color ReadColor(const eng::Json& json) {
    // Alpha is not optional: three numbers are refused just as five are. The values are not
    // clamped.
    if (!json.is_array() || json.size() != 4)
        throw eng::JsonError("expected an array of four numbers (r, g, b, a)");
    return {eng::JsonAs<float>(json[0]), eng::JsonAs<float>(json[1]), eng::JsonAs<float>(json[2]),
            eng::JsonAs<float>(json[3])};
}

}  // namespace

ColorSets ColorSets::FromJson(const eng::Json& json) {
    eng::ExpectObject(json);
    ColorSets result;
    const eng::Json* sets = eng::FindMember(json, "sets");
    if (!sets)
        throw eng::JsonError("sets", "missing");
    eng::ReadIn("sets", [&] {
        if (!sets->is_array() || sets->empty())
            throw eng::JsonError("expected a list of at least one colour set");
        for (std::size_t i = 0; i < sets->size(); ++i) {
            eng::ReadIn("[" + std::to_string(i) + "]", [&] {
                const eng::Json& s = (*sets)[i];
                eng::ExpectObject(s);
                ColorSet set;
                // Both members may be absent: the background then stays black and the list of
                // pieces empty, so {} is a valid set.
                if (const eng::Json* background = eng::FindMember(s, "background"))
                    set.background =
                        eng::ReadIn("background", [&] { return ReadColor(*background); });
                if (const eng::Json* pieces = eng::FindMember(s, "pieces")) {
                    eng::ReadIn("pieces", [&] {
                        eng::ExpectObject(*pieces);
                        for (const auto& [path, colour] : pieces->items())
                            set.pieces.emplace_back(
                                path, eng::ReadIn(path, [&] { return ReadColor(colour); }));
                    });
                }
                result.sets.push_back(std::move(set));
            });
        }
    });
    return result;
}

std::shared_ptr<const ColorSets> ColorSets::Load(std::string_view resource) {
    const auto text = eng::Resources::LoadText(resource);
    if (!text)
        throw eng::JsonError({}, "missing", std::string(resource));
    try {
        // Parsing and shape checks share one try block, so either kind of failure is rethrown with
        // the resource's name.
        return std::make_shared<const ColorSets>(FromJson(eng::ParseJson(*text, resource)));
    } catch (...) {
        eng::RethrowInDocument(resource);
    }
}

void TintedPiece::Apply(eng::Color color) const {
    for (const auto& r : renderers)
        if (r)
            r->color = color;
}

}  // namespace vindle::classic
