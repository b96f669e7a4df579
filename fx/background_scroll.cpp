/*
 * Keeps two stacked quads around a camera that moves vertically, and draws them with one material.
 * Start and SetBackgroundTexture both go through Material(), so whichever runs first makes the
 * copy. LateUpdate relies on background_1 being the lower quad and swaps the two references after
 * each move to keep that true.
 */
#include "fx/background_scroll.hpp"

#include <utility>

#include "engine/core/log.hpp"
#include "engine/scene/scene_object.hpp"
#include "play/camera_controller.hpp"

namespace vindle {

void BackgroundScroll::Awake() {
    Singleton<BackgroundScroll>::Awake();
    Contract<IBackground>::Bind<BackgroundScroll>();
}

void BackgroundScroll::Start() {
    Material();
}

eng::Material* BackgroundScroll::Material() {
    if (mat)
        return mat.get();
    // Only the first entry is tried as the source. On failure mat stays unset, so the next call
    // tries again.
    eng::MeshRenderer* first = meshRenderer.empty() ? nullptr : meshRenderer.front().Get();
    if (!first) {
        eng::Log::Error("BackgroundScroll '{}': no background renderer to take a material from",
                        Name());
        return nullptr;
    }
    mat = first->SharedMaterial()->Clone();
    for (const eng::Ref<eng::MeshRenderer>& renderer : meshRenderer)
        if (renderer)
            renderer->SetSharedMaterial(mat);
    return mat.get();
}

void BackgroundScroll::SetBackgroundTexture(eng::TextureRef texture) {
    static const int baseMap = eng::PropertyToId(eng::ShaderProperty::kBaseMap);
    if (eng::Material* m = Material())
        m->SetTexture(baseMap, std::move(texture));
}

void BackgroundScroll::SetBackgroundActive(bool isActive) {
    for (const eng::Ref<eng::Transform>* background : {&background_1, &background_2})
        if (eng::Transform* t = background->Get())
            t->GetSceneObject().SetActive(isActive);
}

void BackgroundScroll::LateUpdate() {
    const CameraController* camera = CameraController::Instance();
    const eng::Transform* view = camera ? camera->cameraTransform.Get() : nullptr;
    eng::Transform* lower = background_1.Get();
    eng::Transform* upper = background_2.Get();
    if (!view || !lower || !upper)
        return;
    const float c = view->Position().y;
    // At most one move each way per frame.
    if (c >= upper->Position().y) {
        // With size 30, quads at 0 and 30 and the camera at 31, the lower quad goes to 60 and the
        // pair becomes 30 and 60.
        lower->SetPosition({0, upper->Position().y + size, 0});
        std::swap(background_1, background_2);
        // The locals must follow the members: otherwise the next test would compare 31 with the
        // quad just moved to 60 and move a quad back down.
        std::swap(lower, upper);
    }
    if (c < lower->Position().y) {
        upper->SetPosition({0, lower->Position().y - size, 0});
        std::swap(background_1, background_2);
    }
}

}  // namespace vindle
