/*
 * Turns the colour scheme JSON into ColourScheme values and checks it on the way.
 * LoadColourSchemes fetches the text and ReadColourSchemes walks down from the list to each scheme
 * and its members. The steps run inside eng::ReadIn with a member name or an index, so an error
 * from deep down gathers the path to its spot, and the source is added at the top. One bad member
 * fails the whole read, so a returned list has at least one scheme, each with at least one hole
 * colour and one checkpoint colour.
 */
#include "app/colour_schemes.hpp"

#include <optional>
#include <string>

#include "engine/core/json.hpp"
#include "engine/platform/resources.hpp"
#include "engine/render/texture.hpp"

namespace vindle::app {

namespace {

using eng::Json;

// The result refers into the given object, so that JSON must outlive it.
const Json& Required(const Json& object, std::string_view name) {
    const Json* member = eng::FindMember(object, name);
    if (!member)
        throw eng::JsonError(std::string(name), "is missing");
    return *member;
}

eng::Color ReadColour(const Json& value) {
    if (!value.is_array() || (value.size() != 3 && value.size() != 4))
        throw eng::JsonError("expected a colour [r, g, b] or [r, g, b, a], got " +
                             (value.is_array() ? std::to_string(value.size()) + " numbers"
                                               : std::string(eng::JsonTypeName(value))));
    // Alpha starts at 1, so a colour of three numbers is opaque: [1, 0.5, 0] gives {1, 0.5, 0, 1}.
    // The size check above keeps the index within these four.
    float channel[4] = {0, 0, 0, 1};
    for (std::size_t i = 0; i < value.size(); ++i) {
        channel[i] = eng::ReadIn("[" + std::to_string(i) + "]",
                                 [&] { return eng::JsonAs<float>(value[i]); });
        // Written as a negated range test so that a NaN, for which both comparisons are false, is
        // refused too.
        if (!(channel[i] >= 0 && channel[i] <= 1))
            throw eng::JsonError("[" + std::to_string(i) + "]",
                                 "a colour channel runs from 0 to 1");
    }
    return {channel[0], channel[1], channel[2], channel[3]};
}

eng::Color Colour(const Json& object, std::string_view name) {
    // Looked up outside ReadIn because the error for a missing member already carries the name.
    const Json& value = Required(object, name);
    return eng::ReadIn(name, [&] { return ReadColour(value); });
}

std::vector<eng::Color> Colours(const Json& object, std::string_view name) {
    const Json& value = Required(object, name);
    return eng::ReadIn(name, [&] {
        // An empty list is refused, so whoever picks from the result can count on an entry 0.
        if (!value.is_array() || value.empty())
            throw eng::JsonError("expected a list of colours");
        std::vector<eng::Color> colours;
        for (std::size_t i = 0; i < value.size(); ++i)
            colours.push_back(
                eng::ReadIn("[" + std::to_string(i) + "]", [&] { return ReadColour(value[i]); }));
        return colours;
    });
}

// A missing member or one that is not a string throws, but a picture that fails to load does not
// stop the scheme.
eng::TextureRef Picture(const Json& object, std::string_view name) {
    const std::string resource =
        eng::ReadIn(name, [&] { return eng::JsonAs<std::string>(Required(object, name)); });
    return eng::Texture::Load(resource);  // logs what is wrong with it
}

ColourScheme ReadScheme(const Json& json) {
    eng::ExpectObject(json);
    // Only its presence is checked; the name is not kept in the scheme.
    Required(json, "Name");
    ColourScheme scheme;
    scheme.background = Picture(json, "Background");
    scheme.flag = Picture(json, "Flag");
    scheme.holeBorderColour = Colour(json, "HoleBorderColour");
    scheme.pauseButtonColour = Colour(json, "PauseButtonColour");
    scheme.checkpointTextColour = Colour(json, "CheckpointTextColour");
    scheme.backgroundRingColour = Colour(json, "BackgroundRingColour");
    scheme.holeColours = Colours(json, "HoleColours");
    scheme.checkpointColours = Colours(json, "CheckpointColours");
    return scheme;
}

}  // namespace

std::vector<ColourScheme> ReadColourSchemes(std::string_view text, std::string_view source) {
    try {
        const Json json = eng::ParseJson(text, source);
        eng::ExpectObject(json);
        const Json& list = Required(json, "ColourSchemes");
        return eng::ReadIn("ColourSchemes", [&] {
            if (!list.is_array() || list.empty())
                throw eng::JsonError("expected a list of at least one scheme");
            std::vector<ColourScheme> schemes;
            // The order of the file is kept, so a scheme's index here is its index in the JSON,
            // which matters because scheme 0 has a special role.
            for (std::size_t i = 0; i < list.size(); ++i)
                schemes.push_back(eng::ReadIn("[" + std::to_string(i) + "]",
                                              [&] { return ReadScheme(list[i]); }));
            return schemes;
        });
    } catch (...) {
        // This call has to throw, since the function has no value to return after the catch.
        eng::RethrowInDocument(source);
    }
}

std::vector<ColourScheme> LoadColourSchemes() {
    // The resource is looked up without an extension; the ending is added only for the error
    // messages.
    const std::string source = std::string(kColourSchemesResource) + ".json";
    const std::optional<std::string> text = eng::Resources::LoadText(kColourSchemesResource);
    if (!text)
        throw eng::JsonError({}, "the colour schemes are missing", source);
    return ReadColourSchemes(*text, source);
}

}  // namespace vindle::app
