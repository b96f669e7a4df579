/*
 * Reads the text's fields and box size from the level's parameters, shows the text on reset and
 * writes the size back.
 */
#include "items/level_text.hpp"

namespace vindle {

void LevelText::ParseParameters() {
    LevelObjectBase::ParseParameters();
    ReadSerializedParameters();
    // Without a stored size the box is zero.
    size = GetValueFromParameter(kSize, eng::Vec3::Zero()).xy();
}

void LevelText::ResetLevelObject() {
    LevelObjectBase::ResetLevelObject();
    if (eng::TextRenderer* mesh = textMesh.Get())
        mesh->text = text;
}

void LevelText::WriteCustomParameter(ParameterTable& table) const {
    table[std::string(kSize)] = VindleUtils::SerializeVector({size.x, size.y, 0});
}

}  // namespace vindle
