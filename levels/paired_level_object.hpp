#pragma once
// PairedLevelObject: a level object spanning two movable ends (a laser's two nodes, a portal's
// entry and exit). The ends' local positions are stored as the parameters "FirstObject" and
// "SecondObject" and put back on every reset.

#include "core/contact_contracts.hpp"
#include "engine/core/math.hpp"
#include "levels/level_object_base.hpp"

namespace vindle {

class PairedLevelObject : public LevelObjectBase,
                          public IPairedLevelObjects,
                          public ICustomParameterWriter {
public:
    /// Reads both ends' positions; a missing one is the object's own origin.
    void ParseParameters() override;
    /// The base reset, then both ends back to their stored local positions.
    void ResetLevelObject() override;
    /// Stores the ends' current local positions.
    void WriteCustomParameter(ParameterTable& table) const override;

protected:
    eng::Vec3 firstObjectPosition;
    eng::Vec3 secondObjectPosition;
};

}  // namespace vindle
