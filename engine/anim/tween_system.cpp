/*
 * Keeps the tweens, sequences and sequence callbacks of one engine in pooled slots and advances
 * them from Animate. Step adds time to a top-level slot, Goto turns it into a loop and a time
 * within that loop, and ApplyTweener or SequenceGoto carries it out; a sequence moves its children
 * through MovePlayhead and ChildGoto. Handles reach a slot through Resolve, which compares
 * generations. User code can run in the middle of a step, so killing only marks a slot Dead, and
 * Compact recycles it once the last Busy guard has gone.
 */
#include "engine/anim/tween_system.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "engine/anim/per_engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/engine.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/time.hpp"

namespace eng {

namespace {

// Shared by every system, so a handle from an engine that is gone never resolves in a new one.
std::uint32_t g_lastGeneration = 0;

// Generation 0 means no tween: default handles and freed slots carry it. The counter therefore
// skips it, going from 4294967295 through 0 straight to 1.
std::uint32_t NextGeneration() {
    if (++g_lastGeneration == 0)
        ++g_lastGeneration;
    return g_lastGeneration;
}

float SaneSeconds(float seconds, const char* what) {
    // NaN would fail the comparison below and become 0 anyway; it is caught first so that the
    // mistake is logged. Negative values become 0 without a message.
    if (std::isnan(seconds)) {
        Log::Error("Tween {} is not a number; 0 used", what);
        return 0;
    }
    return seconds > 0 ? seconds : 0;
}

}  // namespace

// One pooled entry: a tweener, a sequence or a callback on a timeline, with one set of fields for
// all three. Slots are reused, so a field added here must be reset in Allocate or set in
// StartTweener, or a new tween inherits the old value. State goes from Free to Alive to Dead and,
// in Compact, back to Free.
struct TweenSystem::Slot {
    enum class State : std::uint8_t { Free, Alive, Dead };
    enum class Kind : std::uint8_t { Tweener, Sequence, Callback };

    std::uint32_t generation = 0;
    State state = State::Free;
    Kind kind = Kind::Tweener;
    bool playing = true;
    bool started = false;  // start values read (tweeners)
    bool unscaled = false;
    bool relative = false;
    bool inSequence = false;
    bool finishing = false;  // inside Complete or the end of its last step
    bool completeFired = false;
    std::uint64_t createdFrame = 0;
    ObjectHandle target{};

    float duration = 0;
    float delay = 0;
    int loops = 1;  // < 0: for ever
    LoopType loopType = LoopType::Restart;
    // A double, because an endless tween keeps adding small frame times to a growing sum, where a
    // float would soon lose precision.
    double elapsed = 0;  // top level: seconds of its own clock, delay included

    EaseFunction ease = nullptr;  // null: the curve
    float overshoot = kDefaultOvershoot;
    float period = 0;
    AnimationCurve curve;  // kept across reuse so its key storage is too

    detail::TweenerKind tweener = detail::TweenerKind::Value;
    int count = 1;
    float start[4] = {};
    // The ease scales `change`; `end` is kept beside it so that the last value can be written
    // exactly.
    float change[4] = {};
    float end[4] = {};
    TweenGetter get;
    TweenSetter set;
    float strength[2] = {};
    int vibrato = 10;
    float randomness = 90;
    bool fadeOut = true;
    std::uint32_t seed = 0;

    TweenCallback onComplete;
    TweenCallback onUpdate;

    // Sequences: children in start order, doubly linked.
    std::uint32_t parent = kNone;
    std::uint32_t firstChild = kNone;
    std::uint32_t lastChild = kNone;
    std::uint32_t prev = kNone;
    std::uint32_t next = kNone;
    float at = 0;          // start within the parent's timeline
    float span = 0;        // delay plus loops, as seen by the parent
    float lastLocal = -1;  // last time within its span the parent put it at; -1 not reached
    float lastInsert = 0;  // where Join puts the next child
    int curLoop = 0;       // sequences: the loop its play head is in
    float curPos = -1;     // sequences: play head within that loop; -1 before the start

    int Loops() const { return loops == 0 ? 1 : loops; }
    // An endless child would have an endless span and nothing could follow it, so inside a
    // sequence -1 plays once.
    int LoopsInSequence() const { return loops <= 0 ? 1 : loops; }
};

// --- the system -------------------------------------------------------------------------------

TweenSystem::TweenSystem() : engine_(Engine::Current()) {
    detail::PerEngine<TweenSystem>::Add(engine_, this);
}

TweenSystem::~TweenSystem() {
    detail::PerEngine<TweenSystem>::Remove(this);
}

TweenSystem* TweenSystem::Current() {
    return detail::PerEngine<TweenSystem>::Find(Engine::Current());
}

TweenSystem& TweenSystem::Get() {
    return detail::PerEngine<TweenSystem>::Get();
}

TweenSystem::Busy::~Busy() {
    // Guards nest: a Kill from an OnComplete during Animate takes the depth to 2 and back to 1,
    // and slots are recycled only when Animate's own guard goes.
    if (--system.depth_ == 0)
        system.Compact();
}

// Each chunk is an array of its own that stays put when chunks_ grows, so a Slot reference remains
// valid across Allocate. Code that holds a slot while a callback may start new tweens relies on
// this.
TweenSystem::Slot& TweenSystem::At(std::uint32_t index) const {
    return chunks_[index / kChunkSize][index % kChunkSize];
}

// The gate for calls on handles: a stale one yields null and the call does nothing. A tween whose
// target is destroyed already counts as gone here, before Animate comes round to kill it.
TweenSystem::Slot* TweenSystem::Resolve(const Tween& tween, TweenSystem** owner) {
    if (tween.generation_ == 0)
        return nullptr;
    TweenSystem* system = Current();
    if (!system || tween.index_ >= system->slotCount_)
        return nullptr;
    Slot& s = system->At(tween.index_);
    if (s.generation != tween.generation_ || s.state != Slot::State::Alive ||
        !system->TargetAlive(s))
        return nullptr;
    if (owner)
        *owner = system;
    return &s;
}

// Asked after user code has run, to learn whether the index still holds the same live tween. The
// generation is compared too, because an index can pass to another tween. Unlike Resolve, this
// does not look at the target.
bool TweenSystem::Alive(std::uint32_t index, std::uint32_t generation) const {
    const Slot& s = At(index);
    return s.generation == generation && s.state == Slot::State::Alive;
}

Tween TweenSystem::HandleOf(std::uint32_t index) const {
    return Tween(index, At(index).generation);
}

std::uint32_t TweenSystem::Allocate() {
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        if (slotCount_ % kChunkSize == 0) {
            chunks_.push_back(std::make_unique<Slot[]>(kChunkSize));
            // Room for an authored ease of up to 8 keys in every slot, so SetEase(curve) copies
            // without allocating whichever slot a tween lands in.
            static const AnimationCurve room(std::vector<Keyframe>(8));
            static const AnimationCurve none;
            for (std::uint32_t k = 0; k < kChunkSize; ++k) {
                chunks_.back()[k].curve = room;
                chunks_.back()[k].curve = none;
            }
        }
        index = slotCount_++;
    }
    Slot& s = At(index);
    // The callbacks need no reset, since Compact empties them when it frees a slot. `end` and the
    // shake settings are filled by StartTweener, `start` and `change` by Startup.
    s.generation = NextGeneration();
    s.state = Slot::State::Alive;
    s.kind = Slot::Kind::Tweener;
    s.playing = true;
    s.started = false;
    s.unscaled = false;
    s.relative = false;
    s.inSequence = false;
    s.finishing = false;
    s.completeFired = false;
    s.createdFrame = Time::FrameCount();
    s.target = {};
    s.duration = 0;
    s.delay = 0;
    s.loops = 1;
    s.loopType = LoopType::Restart;
    s.elapsed = 0;
    s.ease = GetEaseFunction(kDefaultEase);
    s.overshoot = kDefaultOvershoot;
    s.period = 0;
    s.tweener = detail::TweenerKind::Value;
    s.count = 1;
    s.parent = s.firstChild = s.lastChild = s.prev = s.next = kNone;
    s.at = s.span = 0;
    s.lastLocal = -1;
    s.lastInsert = 0;
    s.curLoop = 0;
    s.curPos = -1;
    // Added at the back, and Compact keeps the order, so earlier entries step first.
    active_.push_back(index);
    return index;
}

int TweenSystem::ActiveCount() const {
    int n = 0;
    for (std::uint32_t i : active_) {
        const Slot& s = At(i);
        if (s.state == Slot::State::Alive && !s.inSequence)
            ++n;
    }
    return n;
}

void TweenSystem::Animate() {
    // While this guard lives nothing is erased from active_ and no dead slot is reused, so the
    // indices stay good whatever the callbacks do.
    Busy busy(*this);
    const std::uint64_t frame = Time::FrameCount();
    const float scaled = Time::DeltaTime();
    const float unscaled = Time::UnscaledDeltaTime();
    // Tweens made by callbacks during this pass are appended and first step next frame.
    for (std::size_t k = 0, n = active_.size(); k < n; ++k) {
        // Fetched by index, because a callback that starts a tween can make active_ reallocate.
        const std::uint32_t i = active_[k];
        Slot& s = At(i);
        if (s.state != Slot::State::Alive || s.inSequence)
            continue;
        // Tested before the step, since the getter and setter may hold a plain pointer to the
        // target. The kill runs no OnComplete.
        if (!TargetAlive(s)) {
            KillIndex(i);
            continue;
        }
        if (!s.playing || s.createdFrame == frame)
            continue;
        Step(i, s.unscaled ? unscaled : scaled);
    }
}

// The slot's clock includes the delay, so a frame that crosses it carries the rest over: with
// delay 0.5, an elapsed time of 0.6 starts the tween at 0.1.
void TweenSystem::Step(std::uint32_t index, float dt) {
    Slot& s = At(index);
    s.elapsed += dt;
    // Compared at the precision durations are written in, as the routine waits do.
    if (static_cast<float>(s.elapsed) < s.delay)
        return;
    // Goto runs setters and callbacks that may kill this tween, so the generation is remembered to
    // check before Finish.
    const std::uint32_t generation = s.generation;
    const bool atEnd = Goto(index, s.elapsed - s.delay);
    if (atEnd && Alive(index, generation))
        Finish(index);
}

// Maps seconds after the delay to a loop and a time within it, and returns whether the last loop
// has ended. With duration 0.5 and 3 loops, position 1.2 gives loop 2 at 0.2, and 1.5 gives loop 2
// at 0.5 and true.
bool TweenSystem::Goto(std::uint32_t index, double position) {
    Slot& s = At(index);
    const int loops = s.inSequence ? s.LoopsInSequence() : s.Loops();
    const double d = s.duration;
    int loop;
    float t;
    bool atEnd = false;
    // There is no length to divide by. The end is reported at once, for an endless tween too,
    // which could never get through a loop.
    if (d <= 0) {
        // No length: already at its end.
        loop = loops > 0 ? loops - 1 : 0;
        t = 0;
        atEnd = true;
    } else if (loops > 0 && static_cast<float>(position) >= static_cast<float>(d * loops)) {
        // Compared as floats, like the waits: 60 frames of 1/60 s make one second.
        loop = loops - 1;
        t = static_cast<float>(d);
        atEnd = true;
    } else {
        const double k = std::floor(position / d);
        // Capped before the cast, because converting a double too large for an int is undefined.
        loop = static_cast<int>(std::min(k, 2.0e9));
        t = static_cast<float>(position - k * d);
    }
    if (s.kind == Slot::Kind::Sequence)
        SequenceGoto(index, loop, t);
    else if (s.kind == Slot::Kind::Tweener)
        ApplyTweener(index, loop, t);
    return atEnd;
}

float TweenSystem::EvaluateEaseOf(const Slot& s, float t) const {
    if (!s.ease)
        return EvaluateCurveEase(s.curve, t, s.duration);
    return s.ease(t, s.duration, s.overshoot, s.period);
}

// Runs when the value is first applied, after the delay, and settles start, change and end. A
// relative tween with end 2 that starts from 3 gets change 2 and end 5. `started` prevents a
// second run, which would take that 5 for the change.
void TweenSystem::Startup(Slot& s) {
    s.started = true;
    float current[4] = {0, 0, 0, 0};
    s.get(current);
    for (int c = 0; c < s.count; ++c) {
        s.start[c] = current[c];
        switch (s.tweener) {
            case detail::TweenerKind::Value:
                if (s.relative) {
                    s.change[c] = s.end[c];
                    s.end[c] = s.start[c] + s.change[c];
                } else {
                    s.change[c] = s.end[c] - s.start[c];
                }
                break;
            case detail::TweenerKind::Angles:
                if (s.relative) {
                    s.change[c] = s.end[c];
                    s.end[c] = s.start[c] + s.change[c];
                } else {
                    // From 350 to 10 degrees this turns by 20 and not back by 340. `end` stays 10,
                    // so the final write is the angle asked for rather than 370.
                    s.change[c] = DeltaAngle(s.start[c], s.end[c]);
                }
                break;
            case detail::TweenerKind::ShakePosition:
            case detail::TweenerKind::ShakeRotation:
                s.change[c] = 0;
                break;
        }
    }
}

namespace {

// Offset of a shake at eased progress p: straight swings between points whose direction turns
// by 180 +- randomness degrees each time, from and back to no offset. The points are drawn
// again from the seed, so nothing is stored.
Vec2 ShakeOffset(std::uint32_t seed, int points, float p, float sx, float sy, float randomness,
                 bool fadeOut) {
    // Both ends of the shake give no offset, and the negated test sends NaN the same way.
    if (!(p > 0) || p >= 1)
        return {};
    // `i` is the swing and `u` the part of it done. With 5 points and p 0.5, x is 2.5: halfway
    // from point 2 to point 3.
    const float x = p * static_cast<float>(points);
    const int i = std::min(static_cast<int>(x), points - 1);
    const float u = x - static_cast<float>(i);
    // The same seed yields the same angles, so each step walks again from point 1 to the swing it
    // needs. The number and order of draws must therefore not depend on anything that changes
    // during the shake.
    Rng rng(seed);
    float angle = rng.Range(0.0f, 360.0f);
    const float r = Clamp(randomness, 0, 180);
    Vec2 a{}, b{};
    for (int j = 1; j <= i + 1 && j < points; ++j) {
        if (j > 1)
            angle += 180.0f + rng.Range(-r, r);
        // Fading lowers the amplitude evenly: with 5 points, points 1 to 4 get 1, 0.75, 0.5 and
        // 0.25.
        const float amplitude =
            fadeOut ? static_cast<float>(points - j) / static_cast<float>(points - 1) : 1.0f;
        const float rad = angle * kDeg2Rad;
        const Vec2 point{std::cos(rad) * sx * amplitude, std::sin(rad) * sy * amplitude};
        if (j == i)
            a = point;
        else
            b = point;
    }
    return a + (b - a) * u;
}

// A vibrato of 10 over 0.5 seconds makes 5 points. Very short shakes still get 2, because the fade
// in ShakeOffset divides by one less than the count.
int ShakePoints(float vibrato, float duration) {
    return std::max(2, static_cast<int>(std::lround(std::max(0.0f, vibrato) * duration)));
}

}  // namespace

// Reads the start value if that is still to do, eases the time and passes the result to the
// setter. The getter and setter are user code: if one throws, only this tween is killed, without
// OnComplete, and the caller's walk goes on.
void TweenSystem::ApplyTweener(std::uint32_t index, int loop, float timeInLoop) {
    Slot& s = At(index);
    const std::uint32_t generation = s.generation;
    float value[4] = {0, 0, 0, 0};
    try {
        if (!s.started)
            Startup(s);
        // Odd yoyo loops evaluate the same ease at the mirrored time, so the way back retraces the
        // way out: with duration 2, 0.5 seconds into loop 1 is evaluated at 1.5.
        const bool backward = s.loopType == LoopType::Yoyo && (loop & 1);
        const float f = EvaluateEaseOf(s, backward ? s.duration - timeInLoop : timeInLoop);
        switch (s.tweener) {
            case detail::TweenerKind::Value:
            case detail::TweenerKind::Angles: {
                // Loops already done count as whole changes: start 0, change 2, loop 3 and f 0.5
                // give 2 * 3.5 = 7.
                const float base =
                    s.loopType == LoopType::Incremental ? static_cast<float>(loop) : 0.0f;
                for (int c = 0; c < s.count; ++c) {
                    // The end value itself, not start + change, so code waiting for equality ends.
                    value[c] =
                        (f == 1 && base == 0) ? s.end[c] : s.start[c] + s.change[c] * (base + f);
                }
                break;
            }
            case detail::TweenerKind::ShakePosition: {
                const Vec2 o = ShakeOffset(s.seed, ShakePoints(s.vibrato, s.duration), f,
                                           s.strength[0], s.strength[1], s.randomness, s.fadeOut);
                value[0] = s.start[0] + o.x;
                value[1] = s.start[1] + o.y;
                value[2] = s.start[2];
                break;
            }
            case detail::TweenerKind::ShakeRotation: {
                const Vec2 o = ShakeOffset(s.seed, ShakePoints(s.vibrato, s.duration), f,
                                           s.strength[0], s.strength[0], s.randomness, s.fadeOut);
                // Applied to the stored start rotation, so the turns of successive steps do not
                // add up.
                const Quat q = Quat{s.start[0], s.start[1], s.start[2], s.start[3]} *
                               Quat::AngleAxis(o.x, Vec3::Forward());
                value[0] = q.x;
                value[1] = q.y;
                value[2] = q.z;
                value[3] = q.w;
                break;
            }
        }
        s.set(value);
    } catch (const std::exception& e) {
        Log::Error("Exception in a tween's getter or setter; tween killed: {}", e.what());
        if (Alive(index, generation))
            KillIndex(index);
        return;
    } catch (...) {
        Log::Error("Exception in a tween's getter or setter; tween killed");
        if (Alive(index, generation))
            KillIndex(index);
        return;
    }
    // The setter may have killed the tween, and then OnUpdate must stay silent. The slot can still
    // be read, as it is not recycled under a Busy guard.
    if (s.onUpdate && s.generation == generation && s.state == Slot::State::Alive)
        RunCallback(s, false);
}

// Exceptions stop here, so a failing callback neither ends its tween nor keeps the others from
// being stepped.
void TweenSystem::RunCallback(Slot& s, bool complete) {
    TweenCallback& fn = complete ? s.onComplete : s.onUpdate;
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Error("Exception in a tween's {}: {}", complete ? "OnComplete" : "OnUpdate", e.what());
    } catch (...) {
        Log::Error("Exception in a tween's {}", complete ? "OnComplete" : "OnUpdate");
    }
}

// --- sequences --------------------------------------------------------------------------------

void TweenSystem::SequenceGoto(std::uint32_t index, int loop, float timeInLoop) {
    // Plays the timeline from the loop it is in up to `loop`, finishing the loops in between so
    // that their callbacks still run, then moves to the time asked for.
    Slot& s = At(index);
    const std::uint32_t generation = s.generation;
    const float d = s.duration;
    const bool yoyo = s.loopType == LoopType::Yoyo;
    // Odd yoyo loops read the timeline from its far end: with d 3, time 1 in loop 1 puts the play
    // head at 2.
    auto localOf = [&](int k, float t) { return yoyo && (k & 1) ? d - t : t; };

    if (loop < s.curLoop) {
        // Only a yoyo parent drives a child sequence back across its loops: replay from the start.
        Rewind(index);
        s.curLoop = 0;
    }
    // A frame longer than many loops skips the loops in between.
    if (loop - s.curLoop > 64) {
        Rewind(index);
        // An odd yoyo loop runs backward and needs children that have already played, so the jump
        // lands on the forward loop before it: for loop 101, on loop 100.
        s.curLoop = yoyo && (loop & 1) ? loop - 1 : loop;
    }
    while (s.curLoop < loop) {
        const float loopEnd = localOf(s.curLoop, d);
        if (!MovePlayhead(index, s.curPos, loopEnd) || !Alive(index, generation))
            return;
        ++s.curLoop;
        if (yoyo) {
            s.curPos = loopEnd;  // turn round
        } else {
            // The other loop types begin again: the children go back to their start values, and a
            // play head before 0 lets callbacks at 0 run in the new loop too.
            Rewind(index);
            s.curPos = -1;
        }
    }
    if (!MovePlayhead(index, s.curPos, localOf(loop, timeInLoop)) || !Alive(index, generation))
        return;
    if (s.onUpdate)
        RunCallback(s, false);
}

// Moves the play head along with the children it passes, and returns false if the sequence dies on
// the way. A callback fires when crossed, forward if from < at <= to, backward if to <= at < from.
// One that lies exactly on a yoyo turning point therefore fires once and not on both sides of the
// turn.
bool TweenSystem::MovePlayhead(std::uint32_t index, float from, float to) {
    Slot& s = At(index);
    const std::uint32_t generation = s.generation;
    if (to >= from) {
        for (std::uint32_t c = s.firstChild; c != kNone;) {
            Slot& child = At(c);
            const std::uint32_t next = child.next;
            if (child.at > to)
                break;  // children are in start order
            if (child.state == Slot::State::Alive) {
                if (child.kind == Slot::Kind::Callback) {
                    if (from < child.at)
                        ChildGoto(c, 0);
                } else if (!(child.lastLocal >= child.span)) {
                    // A child already at its full span is not driven again, so its setter and
                    // OnUpdate stay quiet for the rest of the pass. Cutting the time to the span
                    // makes a long frame land on the end and not beyond it.
                    ChildGoto(c, std::min(to - child.at, child.span));
                }
                if (!Alive(index, generation))
                    return false;
            }
            c = next;
        }
    } else {
        // Backward the last child goes first, so where two children drive the same value the
        // earlier one writes last and prevails.
        for (std::uint32_t c = s.lastChild; c != kNone;) {
            Slot& child = At(c);
            const std::uint32_t prev = child.prev;
            if (child.state == Slot::State::Alive && child.at <= from) {
                if (child.kind == Slot::Kind::Callback) {
                    if (to <= child.at && child.at < from)
                        ChildGoto(c, 0);
                } else if (child.lastLocal > 0) {
                    ChildGoto(c, Clamp(to - child.at, 0, child.span));
                }
                if (!Alive(index, generation))
                    return false;
            }
            c = prev;
        }
    }
    s.curPos = to;
    return true;
}

// Puts a child at a time within its span. The parent's play head is its clock; its own pause,
// update mode and elapsed time play no part.
void TweenSystem::ChildGoto(std::uint32_t index, float local) {
    Slot& c = At(index);
    if (!TargetAlive(c)) {
        KillIndex(index);
        return;
    }
    const std::uint32_t generation = c.generation;
    if (c.kind == Slot::Kind::Callback) {
        c.lastLocal = 0;
        if (c.onComplete)
            RunCallback(c, true);
        return;
    }
    // The previous time tells arriving at the end from being put there again, so OnComplete does
    // not repeat while a backward pass is still beyond the child.
    const float before = c.lastLocal;
    c.lastLocal = local;
    const float position = local - c.delay;
    if (position < 0) {
        // Back before its delay: its start value again, if it had begun.
        if ((c.kind == Slot::Kind::Tweener && c.started) ||
            (c.kind == Slot::Kind::Sequence && c.curPos >= 0))
            Goto(index, 0);
        return;
    }
    const bool atEnd = Goto(index, position);
    if (atEnd && before < c.span && Alive(index, generation) && c.onComplete)
        RunCallback(c, true);
}

// Undoes the children from last to first, so when several drive the same property, the start value
// of the first remains. `started` stays set: later loops use the start values already read.
void TweenSystem::Rewind(std::uint32_t index) {
    Slot& s = At(index);
    for (std::uint32_t c = s.lastChild; c != kNone; c = At(c).prev) {
        Slot& child = At(c);
        if (child.state != Slot::State::Alive)
            continue;
        if (child.kind == Slot::Kind::Tweener && child.started)
            ApplyTweener(c, 0, 0);
        else if (child.kind == Slot::Kind::Sequence) {
            Rewind(c);
            child.curLoop = 0;
        }
        // -1 is below every span, so a child of no length plays again as well.
        child.lastLocal = -1;
    }
    s.curPos = -1;
}

// Links the child into a list that MovePlayhead needs sorted by `at`. Its index may stay in
// active_ until Compact drops it; the walks there skip it because of inSequence.
void TweenSystem::Insert(std::uint32_t sequence, std::uint32_t child, float at) {
    Slot& s = At(sequence);
    Slot& c = At(child);
    c.inSequence = true;
    c.parent = sequence;
    c.at = at;
    // The span is worked out once, here, which is why a tween should be set up before it is added.
    // Delay 0.5, duration 1 and 2 loops give 2.5.
    if (c.kind == Slot::Kind::Callback)
        c.span = 0;
    else
        c.span = c.delay + c.duration * static_cast<float>(c.LoopsInSequence());
    // After every child starting at or before `at`: ties keep the order they were added in.
    std::uint32_t after = s.lastChild;
    while (after != kNone && At(after).at > at)
        after = At(after).prev;
    c.prev = after;
    c.next = after == kNone ? s.firstChild : At(after).next;
    if (c.prev != kNone)
        At(c.prev).next = child;
    else
        s.firstChild = child;
    if (c.next != kNone)
        At(c.next).prev = child;
    else
        s.lastChild = child;
    // A child lengthens the timeline only if it ends after everything else: 3 seconds joined to a
    // first tween of 2 seconds make the duration 3.
    s.duration = std::max(s.duration, at + c.span);
    s.lastInsert = at;
}

// --- ending -----------------------------------------------------------------------------------

void TweenSystem::Finish(std::uint32_t index) {
    // OnComplete runs before the kill, so the handle still resolves inside it. `finishing` makes a
    // Complete called from that callback do nothing instead of starting the ending again.
    Slot& s = At(index);
    const std::uint32_t generation = s.generation;
    s.finishing = true;
    if (!s.completeFired) {
        s.completeFired = true;
        if (s.onComplete)
            RunCallback(s, true);
    }
    if (Alive(index, generation))
        KillIndex(index);
}

void TweenSystem::CompleteNow(std::uint32_t index) {
    Slot& s = At(index);
    if (s.finishing || s.inSequence)
        return;
    const std::uint32_t generation = s.generation;
    s.finishing = true;
    if (s.kind != Slot::Kind::Callback) {
        if (s.loops < 0) {
            // Endless: the end of the loop it is in.
            const double position = std::max(0.0, s.elapsed - s.delay);
            const int loop =
                s.duration > 0
                    ? static_cast<int>(std::min(std::floor(position / s.duration), 2.0e9))
                    : 0;
            // Made finite, the tween ends like any other: duration 2 and 5 seconds played is loop
            // 2, so `loops` becomes 3 and Goto runs to 6.
            s.loops = loop + 1;
        }
        // Goes through Goto even if no step has been made, so a tween still waiting out its delay
        // reads its start value first, which a relative one needs to know its end.
        Goto(index, static_cast<double>(s.duration) * s.Loops());
    }
    if (Alive(index, generation))
        Finish(index);
}

// Only marks the slot and queues it. The callbacks and their captures stay until Compact, because
// one of them may be running at this moment.
void TweenSystem::KillIndex(std::uint32_t index) {
    Slot& s = At(index);
    if (s.state != Slot::State::Alive)
        return;
    s.state = Slot::State::Dead;
    released_.push_back(index);
    if (s.parent != kNone) {
        // Out of its sequence's list before the slot can be reused. Its own links stay, so a
        // walk of the list standing on it still finds the next one.
        Slot& p = At(s.parent);
        (s.prev != kNone ? At(s.prev).next : p.firstChild) = s.next;
        (s.next != kNone ? At(s.next).prev : p.lastChild) = s.prev;
    }
    // Children cannot play without their sequence, so they die with it. Each call takes its slot
    // out of the list, but the slot's own `next` remains and leads on.
    for (std::uint32_t c = s.firstChild; c != kNone; c = At(c).next)
        KillIndex(c);
    if (depth_ == 0)
        Compact();
}

bool TweenSystem::TargetAlive(const Slot& s) const {
    return s.target.IsNull() || detail::Resolve(s.target) != nullptr;
}

bool TweenSystem::TargetMatches(const Slot& s, const Object& target) const {
    if (s.target.IsNull())
        return false;
    if (s.target == target.Handle())
        return true;
    // The tween may be tied to a component of the scene object asked about, so the owner of the
    // component is compared as well.
    if (const auto* object = dynamic_cast<const SceneObject*>(&target)) {
        if (const auto* c = dynamic_cast<const Component*>(detail::Resolve(s.target)))
            return &c->GetSceneObject() == object;
    }
    return false;
}

// A nested sequence that matches is killed whole and counts as one; one that does not match is
// searched in turn.
int TweenSystem::KillChildrenOf(std::uint32_t sequence, const Object& target) {
    int killed = 0;
    for (std::uint32_t c = At(sequence).firstChild; c != kNone; c = At(c).next) {
        Slot& child = At(c);
        if (child.state != Slot::State::Alive)
            continue;
        if (TargetMatches(child, target)) {
            KillIndex(c);
            ++killed;
        } else if (child.kind == Slot::Kind::Sequence) {
            killed += KillChildrenOf(c, target);
        }
    }
    return killed;
}

int TweenSystem::KillTweensOf(const Object& target, bool complete) {
    Busy busy(*this);
    int killed = 0;
    // The size is taken once, so a tween that an OnComplete starts during this pass is not killed
    // by it.
    for (std::size_t k = 0, n = active_.size(); k < n; ++k) {
        const std::uint32_t i = active_[k];
        Slot& s = At(i);
        if (s.state != Slot::State::Alive || s.inSequence)
            continue;
        if (TargetMatches(s, target)) {
            ++killed;
            if (complete)
                CompleteNow(i);
            // Does nothing if completing has already ended the tween. It is needed without
            // `complete`, and also when CompleteNow returned at once because the tween was already
            // finishing.
            KillIndex(i);
        } else if (s.kind == Slot::Kind::Sequence) {
            // Nested tweens stop where they are; their sequence goes on.
            killed += KillChildrenOf(i, target);
        }
    }
    return killed;
}

// Sequences take their children with them, so only top-level entries are completed, killed and
// counted.
int TweenSystem::KillAll(bool complete) {
    Busy busy(*this);
    int killed = 0;
    for (std::size_t k = 0, n = active_.size(); k < n; ++k) {
        const std::uint32_t i = active_[k];
        Slot& s = At(i);
        if (s.state != Slot::State::Alive || s.inSequence)
            continue;
        ++killed;
        if (complete)
            CompleteNow(i);
        KillIndex(i);
    }
    return killed;
}

void TweenSystem::Compact() {
    if (released_.empty())
        return;
    // Also drops tweens that have joined a sequence since they were made, as their parent drives
    // them now.
    active_.erase(std::remove_if(active_.begin(), active_.end(),
                                 [&](std::uint32_t i) {
                                     const Slot& s = At(i);
                                     return s.state != Slot::State::Alive || s.inSequence;
                                 }),
                  active_.end());
    // Dropping the callbacks may run destructors of their captures, which may make or kill
    // tweens: keep this pass out of their way.
    ++depth_;
    // The size is read again each time, because a destructor run here may kill more tweens and
    // lengthen released_.
    for (std::size_t k = 0; k < released_.size(); ++k) {
        const std::uint32_t i = released_[k];
        Slot& s = At(i);
        s.get.Reset();
        s.set.Reset();
        s.onComplete.Reset();
        s.onUpdate.Reset();
        // No handle resolves to generation 0, so kept handles stay inactive until and after the
        // slot is reused.
        s.generation = 0;
        s.state = Slot::State::Free;
        free_.push_back(i);
    }
    released_.clear();
    --depth_;
}

// --- handles ----------------------------------------------------------------------------------

namespace detail {

Tween StartTweener(TweenerSetup&& setup) {
    TweenSystem& system = TweenSystem::Get();
    const std::uint32_t index = system.Allocate();
    TweenSystem::Slot& s = system.At(index);
    s.tweener = setup.kind;
    // The value arrays have four elements and `count` bounds the loops over them, so it must not
    // exceed 4.
    s.count = std::clamp(setup.count, 1, 4);
    for (int c = 0; c < 4; ++c)
        s.end[c] = setup.end[c];
    s.duration = SaneSeconds(setup.duration, "duration");
    s.target = setup.target;
    s.get = std::move(setup.get);
    s.set = std::move(setup.set);
    s.strength[0] = setup.strength[0];
    s.strength[1] = setup.strength[1];
    s.vibrato = setup.vibrato;
    s.randomness = setup.randomness;
    s.fadeOut = setup.fadeOut;
    // Only shakes draw a seed, so making other tweens does not shift the cosmetic random numbers.
    if (setup.kind == TweenerKind::ShakePosition || setup.kind == TweenerKind::ShakeRotation)
        s.seed = Random::Generator().NextUInt();
    return system.HandleOf(index);
}

}  // namespace detail

Sequence NewSequence() {
    TweenSystem& system = TweenSystem::Get();
    const std::uint32_t index = system.Allocate();
    // The duration is still 0 and grows with each addition; a sequence left empty ends as soon as
    // it is stepped past its delay.
    system.At(index).kind = TweenSystem::Slot::Kind::Sequence;
    return Sequence(system.HandleOf(index));
}

Tween Tween::SetEase(Ease ease, float overshootOrAmplitude, float period) const {
    if (auto* s = TweenSystem::Resolve(*this)) {
        s->ease = GetEaseFunction(ease);
        s->overshoot = overshootOrAmplitude;
        s->period = period;
    }
    return *this;
}

Tween Tween::SetEase(const AnimationCurve& curve) const {
    if (auto* s = TweenSystem::Resolve(*this)) {
        s->curve = curve;
        // A null function tells EvaluateEaseOf to use the curve. Choosing a named ease afterwards
        // switches back.
        s->ease = nullptr;
    }
    return *this;
}

Tween Tween::SetDelay(float seconds) const {
    if (auto* s = TweenSystem::Resolve(*this))
        s->delay = SaneSeconds(seconds, "delay");
    return *this;
}

Tween Tween::SetLoops(int loops, LoopType type) const {
    if (auto* s = TweenSystem::Resolve(*this)) {
        // -5 becomes -1 and 0 becomes 1, so the slot holds either -1 or a count of at least 1.
        s->loops = loops < 0 ? -1 : std::max(loops, 1);
        s->loopType = type;
    }
    return *this;
}

Tween Tween::SetUpdate(bool unscaled) const {
    if (auto* s = TweenSystem::Resolve(*this))
        s->unscaled = unscaled;
    return *this;
}

Tween Tween::SetRelative(bool relative) const {
    if (auto* s = TweenSystem::Resolve(*this)) {
        // By then Startup has worked the flag into `change` and `end`, and nothing reads it again.
        if (s->started)
            Log::Warning("SetRelative on a tween that has begun has no effect");
        else
            s->relative = relative;
    }
    return *this;
}

Tween Tween::SetTarget(const Object& target) const {
    if (auto* s = TweenSystem::Resolve(*this))
        s->target = target.Handle();
    return *this;
}

Tween Tween::OnComplete(TweenCallback callback) const {
    if (auto* s = TweenSystem::Resolve(*this))
        s->onComplete = std::move(callback);
    return *this;
}

Tween Tween::OnUpdate(TweenCallback callback) const {
    if (auto* s = TweenSystem::Resolve(*this))
        s->onUpdate = std::move(callback);
    return *this;
}

void Tween::Kill(bool complete) const {
    TweenSystem* system = nullptr;
    if (TweenSystem::Resolve(*this, &system)) {
        // Keeps index_ from passing to another tween between completing and killing. For a tween
        // inside a sequence CompleteNow returns at once, so it stops where it is.
        TweenSystem::Busy busy(*system);
        if (complete)
            system->CompleteNow(index_);
        system->KillIndex(index_);
    }
}

void Tween::Complete() const {
    TweenSystem* system = nullptr;
    if (TweenSystem::Slot* s = TweenSystem::Resolve(*this, &system)) {
        if (s->inSequence)
            return;  // its sequence owns its time
        TweenSystem::Busy busy(*system);
        system->CompleteNow(index_);
    }
}

void Tween::Pause() const {
    if (auto* s = TweenSystem::Resolve(*this))
        s->playing = false;
}

void Tween::Play() const {
    if (auto* s = TweenSystem::Resolve(*this))
        s->playing = true;
}

bool Tween::IsActive() const {
    return TweenSystem::Resolve(*this) != nullptr;
}

bool Tween::IsPlaying() const {
    const auto* s = TweenSystem::Resolve(*this);
    return s && s->playing;
}

// The common path of all additions to a sequence. `tween` is used for Append, Join and Insert,
// `callback` for Callback, and `value` for Insert and Interval; the arguments a placement does not
// use are null or 0.
void TweenSystem::Build(const Sequence& sequence, const Tween* tween, Placement how, float value,
                        TweenCallback* callback) {
    // Indexed by Placement, so the names must keep the order of that enum.
    static constexpr const char* kNames[] = {"Append", "Join", "Insert", "AppendInterval",
                                             "AppendCallback"};
    const char* name = kNames[static_cast<int>(how)];
    TweenSystem* system = nullptr;
    Slot* s = Resolve(sequence, &system);
    if (!s) {
        Log::Error("Sequence::{} refused: the sequence is no longer active", name);
        return;
    }
    // Both clocks are checked, because at time scale 0 a first step leaves `elapsed` at 0 but
    // moves the play head from -1 to 0.
    if (s->inSequence || s->elapsed > 0 || s->curPos >= 0) {
        Log::Error("Sequence::{} refused: the sequence has {}", name,
                   s->inSequence ? "been added to another one" : "begun playing");
        return;
    }
    Busy busy(*system);
    switch (how) {
        case Placement::Interval:
            // Remembering the old end lets a Join that follows start together with the interval.
            s->lastInsert = s->duration;
            s->duration += SaneSeconds(value, "interval");
            return;
        case Placement::Callback: {
            const std::uint32_t c = system->Allocate();
            Slot& slot = system->At(c);
            slot.kind = Slot::Kind::Callback;
            slot.onComplete = std::move(*callback);
            system->Insert(sequence.index_, c, system->At(sequence.index_).duration);
            return;
        }
        default:
            break;
    }
    Slot* t = Resolve(*tween);
    // These tests also rule out cycles: a sequence that contained this one would have marked it
    // inSequence, and the addition would have been refused above.
    if (!t || t == s || t->inSequence) {
        Log::Error("Sequence::{} refused: the tween is {}", name,
                   !t       ? "no longer active"
                   : t == s ? "the sequence itself"
                            : "already in a sequence");
        return;
    }
    float at = 0;
    if (how == Placement::Append)
        at = s->duration;
    else if (how == Placement::Join)
        at = s->lastInsert;
    else
        at = SaneSeconds(value, "insert position");
    system->Insert(sequence.index_, tween->index_, at);
}

Sequence Sequence::Append(Tween tween) const {
    TweenSystem::Build(*this, &tween, TweenSystem::Placement::Append, 0, nullptr);
    return *this;
}

Sequence Sequence::Join(Tween tween) const {
    TweenSystem::Build(*this, &tween, TweenSystem::Placement::Join, 0, nullptr);
    return *this;
}

Sequence Sequence::Insert(float atPosition, Tween tween) const {
    TweenSystem::Build(*this, &tween, TweenSystem::Placement::Insert, atPosition, nullptr);
    return *this;
}

Sequence Sequence::AppendInterval(float seconds) const {
    TweenSystem::Build(*this, nullptr, TweenSystem::Placement::Interval, seconds, nullptr);
    return *this;
}

// Build moves the callback out through the pointer; if it refuses, the callback is destroyed when
// this returns.
Sequence Sequence::AppendCallback(TweenCallback callback) const {
    TweenSystem::Build(*this, nullptr, TweenSystem::Placement::Callback, 0, &callback);
    return *this;
}

}  // namespace eng
