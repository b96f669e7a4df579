/*
 * Shows a warning text while LocalSave reports an error, by comparing that state with the last one
 * shown in each LateUpdate.
 */
#include "menus/save_notice.hpp"

#include "engine/render/sorting_layers.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"
#include "persistence/local_save.hpp"

namespace vindle {

namespace {

constexpr float kTextHeight = 0.025f;  // of the view's height
constexpr float kTextAboveBottom = 0.08f;
constexpr float kTextDepth = 1;

}  // namespace

SaveNotice& SaveNotice::Create(eng::Camera& camera, eng::Transform& follow) {
    eng::SceneObject& object = eng::CreateObject("SaveNotice", &follow);
    auto& text = object.AddComponent<eng::TextRenderer>();
    text.SetSortingLayerName(eng::SortingLayers::Layers().back());
    // Size counts as half the view's height here. At size 5 the view is 10 high, the font size is
    // 0.25 and y is -4.2, which is 0.8, or 8%, above the bottom edge. Worked out once, at
    // creation.
    const float size = camera.OrthographicSize();
    text.fontSize = kTextHeight * 2 * size;
    text.richText = false;
    text.color = {1.0f, 0.85f, 0.3f, 1};
    text.text = kText;
    // Must match `shown_`, which starts false: LateUpdate touches the text only when the state
    // changes.
    text.SetEnabled(false);
    object.GetTransform().SetLocalPosition({0, -size * (1 - 2 * kTextAboveBottom), kTextDepth});
    auto& notice = object.AddComponent<SaveNotice>();
    notice.noticeText = &text;
    return notice;
}

void SaveNotice::LateUpdate() {
    // With no LocalSave there is no failure to report, and the notice hides.
    const LocalSave* local = LocalSave::Instance();
    const bool failing = local && !local->SaveError().empty();
    if (failing == shown_)
        return;
    shown_ = failing;
    if (eng::TextRenderer* text = noticeText.Get())
        text->SetEnabled(failing);
}

}  // namespace vindle
