#pragma once
// LevelText: a fixed text placed in a level, such as a hint in the level that introduces an
// item. The text may size runs of itself with <size=N>...</size>; its box is stored as "Size".

#include <string>

#include "core/contact_contracts.hpp"
#include "engine/core/math.hpp"
#include "engine/render/text_renderer.hpp"
#include "engine/scene/ref.hpp"
#include "levels/level_object_base.hpp"

namespace vindle {

class LevelText final : public LevelObjectBase, public ICustomParameterWriter {
public:
    static constexpr std::string_view kSize = "Size";

    eng::Ref<eng::TextRenderer> textMesh;
    /// Width and height of the text's box.
    eng::Vec2 size;
    std::string text;

    void ParseParameters() override;
    /// The stored placement, then the text shown (nothing without one).
    void ResetLevelObject() override;
    void OnBallEnter(Ball& /*ball*/) override {}
    void OnBallStay(Ball& /*ball*/) override {}
    /// "Size": the box's width, height and 0.
    void WriteCustomParameter(ParameterTable& table) const override;

    static constexpr auto kMembers =
        eng::Members(eng::Member("Text", &LevelText::text).Default(""));
    SerializedParameterList SerializedParameters() const override {
        return SerializedParametersOf<LevelText>();
    }
};

}  // namespace vindle
