/*
 * Stores a clip's curves sorted by path and then property, its events sorted by time, and a length
 * that is either set or derived from both. SetCurve and AddEvent keep that order on every
 * insertion, so callers may add in any order. FromJson fills a local clip through the same two
 * methods and returns it only when everything passed; the first error is logged and discards the
 * whole clip.
 */
#include "engine/anim/animation_clip.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"

namespace eng {

float AnimationClip::Length() const {
    // A negative length_ means none was set, so 0 counts as a set length. Otherwise the latest key
    // or event decides: curves ending at 1 and 2.5 s with an event at 3 s give 3, and an empty
    // clip gives 0.
    if (length_ >= 0)
        return length_;
    float end = 0;
    // Taking the last key relies on SetCurve never storing an empty curve.
    for (const CurveBinding& b : curves_)
        end = std::max(end, b.curve.Keys().back().time);
    for (const AnimationEvent& e : events_)
        end = std::max(end, e.time);
    return end;
}

void AnimationClip::SetLength(float seconds) {
    // Written as a negated comparison so that NaN is refused too. A refused value leaves the
    // earlier length in force.
    if (!(seconds >= 0) || !std::isfinite(seconds)) {
        Log::Error("Animation clip '{}': length {} refused", name_, seconds);
        return;
    }
    length_ = seconds;
}

void AnimationClip::SetCurve(std::string path, AnimatedProperty property, AnimationCurve curve) {
    auto before = [](const CurveBinding& b, const std::string& p, AnimatedProperty q) {
        return b.path != p ? b.path < p : b.property < q;
    };
    // Finds the first binding that does not sort before the new one: either the match itself or
    // the place to insert, so one search serves replacing, erasing and inserting.
    auto at = std::find_if(curves_.begin(), curves_.end(),
                           [&](const CurveBinding& b) { return !before(b, path, property); });
    const bool same = at != curves_.end() && at->path == path && at->property == property;
    // An empty curve removes the binding, and does nothing when there is none.
    if (curve.Empty()) {
        if (same)
            curves_.erase(at);
        return;
    }
    if (same)
        at->curve = std::move(curve);
    else
        curves_.insert(at, CurveBinding{std::move(path), property, std::move(curve)});
}

void AnimationClip::AddEvent(AnimationEvent event) {
    // The upper bound places an event after those of equal time, so events at the same moment keep
    // the order they were added in.
    auto at = std::upper_bound(events_.begin(), events_.end(), event.time,
                               [](float t, const AnimationEvent& e) { return t < e.time; });
    events_.insert(at, std::move(event));
}

std::optional<AnimationClip> AnimationClip::FromJson(const Json& json, std::string name) {
    AnimationClip clip(std::move(name));
    try {
        ExpectObject(json);
        // Without a length member the length stays derived from the curves and events.
        if (const Json* length = FindMember(json, "length")) {
            const float seconds = ReadIn("length", [&] { return JsonAs<float>(*length); });
            // Throws where SetLength would only log and carry on, so a bad length rejects the
            // whole clip.
            if (!(seconds >= 0))
                throw JsonError("length", "must be 0 or more");
            clip.length_ = seconds;
        }
        ReadMember(json, "wrapMode", clip.wrapMode_);
        if (EnumToString(clip.wrapMode_).empty())
            throw JsonError("wrapMode", "no such wrap mode");
        if (const Json* curves = FindMember(json, "curves")) {
            ReadIn("curves", [&] {
                if (!curves->is_array())
                    detail::ThrowWrongType("a list", *curves);
                for (std::size_t i = 0; i < curves->size(); ++i) {
                    // The index goes in as text so that an error can point at the entry, "[2]"
                    // being the third.
                    ReadIn("[" + std::to_string(i) + "]", [&] {
                        const Json& c = (*curves)[i];
                        ExpectObject(c);
                        std::string path;
                        ReadMember(c, "path", path);
                        const Json* property = FindMember(c, "property");
                        if (!property)
                            throw JsonError("property", "missing");
                        const auto which =
                            ReadIn("property", [&] { return JsonAs<AnimatedProperty>(*property); });
                        // A number names a property only when it is one of ours.
                        if (EnumToString(which).empty())
                            throw JsonError("property", "no such property: " + property->dump());
                        const Json* keys = FindMember(c, "keys");
                        if (!keys)
                            throw JsonError("keys", "missing");
                        // The curve reader logs its own reason; ours says where.
                        std::optional<AnimationCurve> curve = AnimationCurve::FromJson(*keys);
                        if (!curve)
                            throw JsonError("keys", "not a list of usable keys");
                        // Has to be caught here, because SetCurve would take an empty curve as a
                        // removal and drop the entry without a word.
                        if (curve->Empty())
                            throw JsonError("keys", "no keys");
                        // A later entry with the same path and property replaces the earlier one.
                        clip.SetCurve(std::move(path), which, std::move(*curve));
                    });
                }
            });
        }
        if (const Json* events = FindMember(json, "events")) {
            ReadIn("events", [&] {
                if (!events->is_array())
                    detail::ThrowWrongType("a list", *events);
                for (std::size_t i = 0; i < events->size(); ++i) {
                    ReadIn("[" + std::to_string(i) + "]", [&] {
                        const Json& e = (*events)[i];
                        ExpectObject(e);
                        AnimationEvent event;
                        ReadMember(e, "time", event.time);
                        ReadMember(e, "function", event.functionName);
                        ReadMember(e, "floatParameter", event.floatParameter);
                        ReadMember(e, "intParameter", event.intParameter);
                        ReadMember(e, "stringParameter", event.stringParameter);
                        if (event.functionName.empty())
                            throw JsonError("function", "missing");
                        if (!(event.time >= 0))
                            throw JsonError("time", "must be 0 or more");
                        clip.AddEvent(std::move(event));
                    });
                }
            });
        }
        // Checked last, because a derived length needs all curves and events. A derived length
        // already covers every event, so only a set one can fail: with length 1, an event at 1.5
        // is refused and one at exactly 1 is kept.
        const float length = clip.Length();
        for (std::size_t i = 0; i < clip.events_.size(); ++i) {
            if (clip.events_[i].time > length)
                throw JsonError("events", "an event at " + FormatFloat(clip.events_[i].time) +
                                              " s lies past the clip's length " +
                                              FormatFloat(length) + " s");
        }
    } catch (const std::exception& e) {
        // The name is read from the clip because the parameter was moved into it at the start.
        Log::Error("Animation clip '{}': {}", clip.name_, e.what());
        return std::nullopt;
    }
    return clip;
}

}  // namespace eng
