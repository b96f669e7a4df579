#pragma once
// AnimationClip: a named piece of authored motion: keyframe curves on properties of an object
// and of objects below it, and events that call operations by name at given times. Clips are
// data: written as JSON under "Animations/<name>" or built in code, then shared by every
// Animation and Animator that plays them. Their length is real time even headless, so
// sequences can wait on them.
//
// JSON form ("Animations/Platform_PopIn.json"); every member is optional:
//   {
//     "length": 0.35,              seconds; default: the last key or event time
//     "wrapMode": "Once",          Once, Loop or ClampForever
//     "curves": [ { "path": "", "property": "localScale.x", "keys": [ {"time": 0, "value": 0}, ...
//     ] } ], "events": [ { "time": 0.1, "function": "AnimationEventPlayMedium",
//                   "floatParameter": 0, "intParameter": 0, "stringParameter": "" } ]
//   }
// "path" names an object below the animated one ("" is that object itself, "Body/Glow" a
// grandchild); keys are AnimationCurve keys.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/anim/animation_curve.hpp"
#include "engine/core/json.hpp"

namespace eng {

/// What a curve drives. Positions, angles (degrees) and scales are local; colours go through
/// the object's IColorTarget; the active flag is on from 0.5 up.
enum class AnimatedProperty : std::uint8_t {
    LocalPositionX,
    LocalPositionY,
    LocalPositionZ,
    LocalEulerX,
    LocalEulerY,
    LocalEulerZ,
    LocalScaleX,
    LocalScaleY,
    LocalScaleZ,
    ColorR,
    ColorG,
    ColorB,
    ColorA,
    Active,
};

template <>
struct EnumNames<AnimatedProperty> {
    using enum AnimatedProperty;
    static constexpr std::string_view typeName = "AnimatedProperty";
    static constexpr EnumEntry<AnimatedProperty> entries[] = {
        {LocalPositionX, "localPosition.x"},
        {LocalPositionY, "localPosition.y"},
        {LocalPositionZ, "localPosition.z"},
        {LocalEulerX, "localEulerAngles.x"},
        {LocalEulerY, "localEulerAngles.y"},
        {LocalEulerZ, "localEulerAngles.z"},
        {LocalScaleX, "localScale.x"},
        {LocalScaleY, "localScale.y"},
        {LocalScaleZ, "localScale.z"},
        {ColorR, "color.r"},
        {ColorG, "color.g"},
        {ColorB, "color.b"},
        {ColorA, "color.a"},
        {ColorA, "alpha"},
        {Active, "active"},
    };
};

enum class WrapMode : std::uint8_t {
    Once,          // stops at the end, holding the last pose
    Loop,          // starts again from 0
    ClampForever,  // holds the last pose and keeps playing
};

template <>
struct EnumNames<WrapMode> {
    using enum WrapMode;
    static constexpr std::string_view typeName = "WrapMode";
    static constexpr EnumEntry<WrapMode> entries[] = {
        {Once, "Once"},
        {Loop, "Loop"},
        {ClampForever, "ClampForever"},
    };
};

/// A call by name at a time of the clip, to the components of the animated object (see
/// MessageReceiver). The receiving member picks the parameter of its own type.
struct AnimationEvent {
    float time = 0;
    std::string functionName;
    float floatParameter = 0;
    int intParameter = 0;
    std::string stringParameter;
};

struct CurveBinding {
    std::string path;
    AnimatedProperty property = AnimatedProperty::LocalPositionX;
    AnimationCurve curve;
};

class AnimationClip {
public:
    explicit AnimationClip(std::string name = {}) : name_(std::move(name)) {}

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    /// As set, else the time of the last key or event; 0 for an empty clip.
    float Length() const;
    /// A negative or non-finite length is refused with an error.
    void SetLength(float seconds);
    WrapMode GetWrapMode() const { return wrapMode_; }
    void SetWrapMode(WrapMode mode) { wrapMode_ = mode; }

    /// A curve on `property` of the object at `path`; replaces an earlier curve on the same
    /// pair. An empty curve is dropped.
    void SetCurve(std::string path, AnimatedProperty property, AnimationCurve curve);
    /// Events are kept in time order, ties in the order added. One past the length never fires.
    void AddEvent(AnimationEvent event);

    /// Sorted by path, then property.
    std::span<const CurveBinding> Curves() const { return curves_; }
    std::span<const AnimationEvent> Events() const { return events_; }

    /// Reads the JSON form. Anything wrong logs one error naming the clip and the member, and
    /// gives nothing.
    static std::optional<AnimationClip> FromJson(const Json& json, std::string name);

private:
    std::string name_;
    float length_ = -1;  // < 0: from the keys
    WrapMode wrapMode_ = WrapMode::Once;
    std::vector<CurveBinding> curves_;
    std::vector<AnimationEvent> events_;
};

/// The running engine's clips by name. Throw std::logic_error without a running engine.
namespace AnimationClips {

/// Makes the clip available under its name, replacing a clip of that name for later lookups
/// (players keep the clip they hold).
std::shared_ptr<const AnimationClip> Register(AnimationClip clip);
/// A registered clip, else the resource "Animations/<name>" read and registered; nullptr when
/// neither exists or the file is unusable (logged once per name).
std::shared_ptr<const AnimationClip> Find(std::string_view name);

}  // namespace AnimationClips

}  // namespace eng
