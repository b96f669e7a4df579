/*
 * Binds a behaviour to its placed object, storing owner and parameters before it parses and
 * resets, and keeps the set of names that level data may use.
 */
#include "levels/level_object_behavior_base.hpp"

#include <set>

#include "levels/level_object_base.hpp"

namespace vindle {

namespace {

std::set<std::string, std::less<>>& Names() {
    // Built on first use, so registrations made during static initialisation find it ready.
    static std::set<std::string, std::less<>> names;
    return names;
}

}  // namespace

void LevelObjectBehaviorBase::AddName(std::string name) {
    Names().insert(std::move(name));
}

bool LevelObjectBehaviorBase::IsBehaviorName(std::string_view name) {
    return Names().contains(name);
}

void LevelObjectBehaviorBase::Initialize(LevelObjectBase* owner,
                                         const ParameterTable& behaviorParameters) {
    owner_ = owner;
    parameters_ = behaviorParameters;
    // Table() turns a null parameter value into a null pointer, so the parser sees no table.
    ParseParameters(Table());
    ResetBehavior();
}

void LevelObjectBehaviorBase::ParseParameters(const ParameterTable* table) {
    ReadSerializedParameters(*this, table);
}

LevelObjectBase* LevelObjectBehaviorBase::Owner() const {
    return owner_.Get();
}

void LevelObjectBehaviorBase::OnDestroy() {
    if (LevelObjectBase* owner = owner_.Get())
        owner->RemoveBehavior(*this);
}

}  // namespace vindle
