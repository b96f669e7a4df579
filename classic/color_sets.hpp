#pragma once
// Colour sets of the classic levels: levels 0-4 use the first set, 5-9 the second and so on,
// cycling. A set gives the background the camera eases toward and a colour per kind of piece
// (by template), applied to the templates, so later pieces are made in it, and to the pieces
// already on screen.
//
// Authored in "Data/ClassicColorSets":
//   { "sets": [ { "background": [r, g, b, a],
//                 "pieces": { "Classic/HomeHole": [r, g, b, a], ... } } ] }

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/json.hpp"
#include "engine/core/math.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/ref.hpp"

namespace vindle::classic {

struct ColorSet {
    eng::Color background = eng::Color::Black();
    /// Template path and its colour.
    std::vector<std::pair<std::string, eng::Color>> pieces;
};

class ColorSets {
public:
    std::vector<ColorSet> sets;

    /// Throws eng::JsonError naming the member; a list without sets is refused too.
    static ColorSets FromJson(const eng::Json& json);
    /// The resource, read strictly; throws eng::JsonError (a missing resource included).
    static std::shared_ptr<const ColorSets> Load(
        std::string_view resource = "Data/ClassicColorSets");
};

/// On a piece made from a template: the pictures its template's colour applies to.
class TintedPiece final : public eng::Component {
public:
    std::string templatePath;
    std::vector<eng::Ref<eng::SpriteRenderer>> renderers;

    void Apply(eng::Color color) const;
};

}  // namespace vindle::classic
