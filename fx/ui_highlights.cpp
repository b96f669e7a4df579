/*
 * Runs three interface effects: the sweep and the flash are named routines started on demand, the
 * loading row is a plain timer in Update. Starting a sweep or a flash first stops the routine of
 * that name, so a component has at most one under way. Disabling those two puts the highlight or
 * the text back to rest, while the loading row keeps its timer and image index and goes on from
 * them.
 */
#include "fx/ui_highlights.hpp"

#include "engine/core/log.hpp"
#include "engine/routine/waits.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/time.hpp"

namespace vindle {

namespace {

// Colours closer than this count as the same.
constexpr float kSameColourSq = 1e-10f;

// Alpha counts like the other channels, so colours that differ only in opacity are not the same.
float SqrDistance(eng::Color a, eng::Color b) {
    const float r = a.r - b.r, g = a.g - b.g, bl = a.b - b.b, al = a.a - b.a;
    return r * r + g * g + bl * bl + al * al;
}

void PlaceAtStart(eng::Transform& highlight) {
    highlight.SetLocalPosition({UIShimmer::kFromX, 0, 0});
}

}  // namespace

// --- the shimmer --------------------------------------------------------------------------------

void UIShimmer::OnEnable() {
    if (eng::Transform* highlight = thisTransform.Get())
        PlaceAtStart(*highlight);
}

void UIShimmer::OnDisable() {
    Stop();
    Hide();
}

void UIShimmer::StartShimmer(float delay) {
    // Two sweeps on one highlight would fight over its x.
    Stop();
    StartRoutine(ShimmmerSequence(delay), kRoutineName);
}

void UIShimmer::Stop() {
    // The routine may still be waiting out its delay or the tween may already be moving the
    // highlight, so both have to be ended.
    StopRoutine(kRoutineName);
    sweep_.Kill();
}

void UIShimmer::Hide() const {
    eng::Transform* highlight = thisTransform.Get();
    // The highlight can be this component's own object. Switching that off would disable the
    // component along with it, so only a separate object is hidden.
    if (highlight && &highlight->GetSceneObject() != &GetSceneObject())
        highlight->GetSceneObject().SetActive(false);
}

eng::Routine UIShimmer::ShimmmerSequence(float delay) {
    co_await eng::WaitForSeconds(delay);
    // Looked up after the wait, because the highlight may have gone during the delay.
    eng::Transform* highlight = thisTransform.Get();
    if (!highlight) {
        eng::Log::Error("UIShimmer '{}': no highlight to sweep", Name());
        co_return;
    }
    // Moved before it is shown, so it does not appear where the last sweep left it.
    PlaceAtStart(*highlight);
    highlight->GetSceneObject().SetActive(true);
    sweep_ = eng::DOLocalMoveX(*highlight, kToX, kSweepSeconds);
    co_await sweep_.WaitForCompletion();
    Hide();
}

// --- the flash ----------------------------------------------------------------------------------

void UIFlash::StartFlash(int amount) {
    // Set before the routine starts, which reads flashCount anew on each turn.
    flashCount = amount;
    StopRoutine(kRoutineName);
    StartRoutine(FlashTextSequence(), kRoutineName);
}

void UIFlash::ResetFlash() {
    StopRoutine(kRoutineName);
    Show(defaultColour);
}

void UIFlash::OnDisable() {
    // Never leave the text white.
    ResetFlash();
}

eng::IColorTarget* UIFlash::Target() const {
    return dynamic_cast<eng::IColorTarget*>(thisText.Get());
}

void UIFlash::Show(eng::Color colour) const {
    if (eng::IColorTarget* text = Target())
        text->SetColor(colour);
}

eng::Routine UIFlash::FlashTextSequence() {
    if (!Target())
        eng::Log::Error("UIFlash '{}': no text to flash", Name());
    for (int count = 0;; ++count) {
        // From a text at a default colour other than white, a flashCount of 3 shows white,
        // default, white for 0.15 s each and then settles on the default. Zero or a negative count
        // goes to the default at once.
        if (count >= flashCount) {
            Show(defaultColour);
            co_return;
        }
        const eng::IColorTarget* text = Target();
        const bool atDefault =
            !text || SqrDistance(text->GetColor(), defaultColour) < kSameColourSq;
        Show(atDefault ? eng::Color::White() : defaultColour);
        co_await eng::WaitForSeconds(kFlashSeconds);
    }
}

// --- the loading indicator ----------------------------------------------------------------------

void LoadingSequence::Update() {
    timer += eng::Time::DeltaTime();
    if (timer < swapTime || loadingImages.empty())
        return;
    // With three images the index runs 0, 1, 2, 0. It advances before the colouring, so from its
    // initial 0 the first swap lights image 1, and until then the images keep the colours they
    // came with.
    curImage = curImage + 1 >= static_cast<int>(loadingImages.size()) ? 0 : curImage + 1;
    for (std::size_t i = 0; i < loadingImages.size(); ++i)
        if (eng::Image* image = loadingImages[i].Get())
            image->color = static_cast<int>(i) == curImage ? enabledColour : disabledColour;
    timer = 0;
}

}  // namespace vindle
