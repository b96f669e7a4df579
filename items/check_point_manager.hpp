#pragma once
// CheckPointManager: the respawn point of the current attempt. After a death the board and the
// ball come back to the highest checkpoint reached instead of the level start; every level start
// begins without one.

#include "core/manager_contracts.hpp"
#include "core/singleton.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/transform.hpp"
#include "levels/level_object_base.hpp"

namespace vindle {

class CheckPointManager final : public Singleton<CheckPointManager>, public ICheckPoints {
public:
    /// A checkpoint has been reached in this attempt (and still exists).
    bool CheckPointExists() const override { return static_cast<bool>(currentCheckPoint_); }
    /// The current checkpoint's transform, or none.
    eng::Transform* GetCurrentCheckPoint() const override;
    LevelObjectBase* CurrentCheckPoint() const { return currentCheckPoint_.Get(); }

    /// Stores the attempt's coin count whatever follows, then makes `checkPoint` current when
    /// there is none yet or it stands at least as high as the current one.
    void SetCurrentCheckPoint(LevelObjectBase& checkPoint);

protected:
    void Awake() override;
    void Start() override;

private:
    void LevelRestartHandler();

    eng::Ref<LevelObjectBase> currentCheckPoint_;
};

}  // namespace vindle
