#pragma once
// Base of the behaviours level data attaches to a level object or to one end of a paired
// object (movement, teleport). The level build adds one by its registered name, binds it to
// the placed object (its owner), reads its parameters and puts it in its start state; every
// reset of the owner puts it back there.
//
// Level files name behaviours, so the names a build accepts are a closed list: only types
// registered through LevelObjectBehaviorBase::Register. Any other name, even one of another
// registered component, fails the build without adding anything.

#include <string>
#include <string_view>

#include "core/serialized_parameters.hpp"
#include "core/vindle_utils.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/component_registry.hpp"
#include "engine/scene/ref.hpp"

namespace vindle {

class LevelObjectBase;

class LevelObjectBehaviorBase : public eng::Component, public ISerializedParameters {
public:
    /// Makes `name` a behaviour that level data may name (and a registered component).
    template <class T>
    static void Register(std::string name) {
        static_assert(std::is_base_of_v<LevelObjectBehaviorBase, T>);
        eng::ComponentRegistry::Register<T>(name);
        AddName(std::move(name));
    }
    /// Registered through Register.
    static bool IsBehaviorName(std::string_view name);

    /// Binds the behaviour to `owner`, keeps `behaviorParameters`, reads them and resets.
    void Initialize(LevelObjectBase* owner, const ParameterTable& behaviorParameters);
    /// Reads the behaviour's parameters; by default its marked fields.
    virtual void ParseParameters(const ParameterTable* table);
    virtual void ResetBehavior() = 0;

    /// The placed object the behaviour belongs to; none before Initialize or once it is gone.
    LevelObjectBase* Owner() const;
    /// The record's parameters (the object kept at Initialize; null when it had none).
    const ParameterTable& Parameters() const { return parameters_; }

    /// The parameter `key` (either spelling) as T, or `defaultValue`; logs "Failed to cast"
    /// for a value that does not convert.
    template <class T>
    T GetFromParameters(std::string_view key, T defaultValue) const {
        return VindleUtils::GetValue<T>(VindleUtils::SanitizeName(key), Table(),
                                        std::move(defaultValue));
    }

protected:
    /// Leaves the owner's attached behaviours. Derived destroy hooks call it.
    void OnDestroy() override;

private:
    static void AddName(std::string name);
    const ParameterTable* Table() const { return parameters_.is_null() ? nullptr : &parameters_; }

    eng::Ref<LevelObjectBase> owner_;
    ParameterTable parameters_;
};

}  // namespace vindle
