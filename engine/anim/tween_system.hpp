#pragma once
// TweenSystem: the pool of tweens of one engine and its animate-phase step.
//
// The first tween made in an engine adds the system to it (Get); an engine may also add one
// itself, before any tween exists. Tween slots live in fixed chunks that are never moved or
// freed while the engine runs, and callbacks are stored in place, so once the pool has grown to
// the game's peak, making, running and ending tweens allocates nothing.
//
// Per frame, in creation order: each top-level tween whose target is gone is killed silently;
// each playing one made before this frame advances by the frame's scaled delta (unscaled for
// SetUpdate(true)) and, on reaching its end, runs OnComplete and ends. Sequences drive their
// children. Slots of ended tweens are reused once no tween callback is running.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/anim/tween.hpp"
#include "engine/scene/engine_system.hpp"

namespace eng {

class Engine;

class TweenSystem final : public EngineSystem {
public:
    /// Belongs to the engine that is current when it is made.
    TweenSystem();
    /// Kills every tween without running its callbacks.
    ~TweenSystem() override;
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    /// The running engine's system, or nullptr.
    static TweenSystem* Current();
    /// The running engine's system, added to it on first use. Throws std::logic_error without a
    /// running engine.
    static TweenSystem& Get();

    void Animate() override;

    /// Top-level tweens and sequences neither completed nor killed.
    int ActiveCount() const;
    /// Slots made so far (in use or free): the pool's high-water mark.
    std::uint32_t Capacity() const { return slotCount_; }
    /// Kills every top-level tween in creation order; with `complete` each first jumps to its end.
    int KillAll(bool complete = false);
    /// See eng::KillTweensOf.
    int KillTweensOf(const Object& target, bool complete);

private:
    friend class Tween;
    friend class Sequence;
    friend Tween detail::StartTweener(detail::TweenerSetup&& setup);
    friend Sequence NewSequence();

    struct Slot;
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    static constexpr std::uint32_t kChunkSize = 64;

    // Callbacks and slot reuse: slots are freed only when no tween code is on the stack.
    struct Busy {
        explicit Busy(TweenSystem& s) : system(s) { ++system.depth_; }
        ~Busy();
        TweenSystem& system;
    };

    Slot& At(std::uint32_t index) const;
    static Slot* Resolve(const Tween& tween, TweenSystem** owner = nullptr);
    std::uint32_t Allocate();
    Tween HandleOf(std::uint32_t index) const;
    bool Alive(std::uint32_t index, std::uint32_t generation) const;

    void Step(std::uint32_t index, float dt);
    /// Puts the tween at `position` seconds past its delay; true when that is its very end.
    bool Goto(std::uint32_t index, double position);
    void ApplyTweener(std::uint32_t index, int loop, float timeInLoop);
    void Startup(Slot& s);
    void SequenceGoto(std::uint32_t index, int loop, float timeInLoop);
    /// Moves a sequence's play head within one loop, driving children and callbacks on the way.
    bool MovePlayhead(std::uint32_t index, float from, float to);
    void ChildGoto(std::uint32_t child, float local);
    void Rewind(std::uint32_t index);
    void Finish(std::uint32_t index);
    void CompleteNow(std::uint32_t index);
    void KillIndex(std::uint32_t index);
    bool TargetAlive(const Slot& s) const;
    bool TargetMatches(const Slot& s, const Object& target) const;
    int KillChildrenOf(std::uint32_t sequence, const Object& target);
    void Insert(std::uint32_t sequence, std::uint32_t child, float at);
    void RunCallback(Slot& s, bool complete);
    float EvaluateEaseOf(const Slot& s, float t) const;
    void Compact();

    enum class Placement { Append, Join, Insert, Interval, Callback };
    static void Build(const Sequence& sequence, const Tween* tween, Placement how, float value,
                      TweenCallback* callback);

    const Engine* engine_;
    std::vector<std::unique_ptr<Slot[]>> chunks_;
    std::uint32_t slotCount_ = 0;
    std::vector<std::uint32_t> free_;
    std::vector<std::uint32_t> active_;    // top-level tweens in creation order
    std::vector<std::uint32_t> released_;  // ended, freed at the next compaction
    int depth_ = 0;
};

}  // namespace eng
