/*
 * Finds interface elements by path and decides whether a touch at an element's centre would reach
 * it. FindPressPoint and DescribeShownElements first bring the layout up to date, then take
 * elements from the UiSystem and name them with UiPath. Both pass through PressPointOf, so a
 * dump's interactable flag and a script's press follow the same rules. Refusals come back as text
 * in UiPressPoint::error with ok left false.
 */
#include "engine/ui/ui_query.hpp"

#include <algorithm>

#include "engine/input/screen.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_system.hpp"

namespace eng {

namespace {

// Disabled handlers are skipped, so a press passes on to the next object up, as it does when
// UiSystem delivers events.
bool Handles(const SceneObject& object) {
    for (Component* c : object.Components())
        if (IsAlive(c) && c->IsActiveAndEnabled() &&
            (dynamic_cast<IPointerDownHandler*>(c) || dynamic_cast<IPointerClickHandler*>(c)))
            return true;
    return false;
}

/// The object a touch on `hit` presses: the first one up from it that handles down or click.
const SceneObject* PressedBy(const SceneObject& hit) {
    for (const Transform* t = &hit.GetTransform(); t; t = t->Parent())
        if (Handles(t->GetSceneObject()))
            return &t->GetSceneObject();
    return nullptr;
}

// An object counts as being under itself, because the walk starts at the object.
bool IsUnder(const SceneObject& object, const SceneObject& ancestor) {
    for (const Transform* t = &object.GetTransform(); t; t = t->Parent())
        if (&t->GetSceneObject() == &ancestor)
            return true;
    return false;
}

// Accepts only whole trailing names: for "Hub/Home/Play" both "Play" and "Home/Play" match, while
// "lay" fails because the character before it is not '/'. The index in the last line cannot
// underflow, since equal sizes are settled before it is evaluated.
bool Names(std::string_view full, std::string_view asked) {
    if (full.size() < asked.size() || !full.ends_with(asked))
        return false;
    return full.size() == asked.size() || full[full.size() - asked.size() - 1] == '/';
}

UiPressPoint Refuse(std::string error) {
    UiPressPoint press;
    press.error = std::move(error);
    return press;
}

/// Whether a touch at the centre of a found element reaches it, and where.
UiPressPoint PressPointOf(UiSystem& ui, RectTransform& rect, const std::string& path) {
    // The checks run from the broadest cause to the narrowest and the first failure is the one
    // reported, so a hidden element is called hidden even if it is also off screen.
    const std::string who = "the interface element " + path;
    if (!ui.IsShown(rect))
        return Refuse(who + " is hidden");
    const Vec2 centre = ui.ScreenRect(rect).Center();
    // Written as a negated range test so that a NaN coordinate, which fails every comparison, is
    // refused too.
    if (!(centre.x >= 0 && centre.y >= 0 && centre.x <= static_cast<float>(Screen::Width()) &&
          centre.y <= static_cast<float>(Screen::Height())))
        return Refuse(who + " is off screen");
    if (!EventSystem::Current())
        return Refuse(who + " is disabled: the interface takes no input now");
    const SceneObject& object = rect.GetSceneObject();
    const auto* control = object.GetComponent<Selectable>();
    // Tested before the raycast because a control that is not interactable can still be hit; the
    // hit alone would not reveal the refusal.
    if (control && IsAlive(control) && control->IsActiveAndEnabled() && !control->IsInteractable())
        return Refuse(who + (control->interactable ? " is disabled by a canvas group above it"
                                                   : " is disabled"));
    if (!ui.CanBeHit(rect))
        return Refuse(who + " is blocked: its canvas takes no touches there");
    const Graphic* hit = ui.Raycast(centre);
    if (!hit)
        return Refuse(who + " is blocked: nothing at its centre takes touches");
    const SceneObject& hitObject = hit->GetSceneObject();
    // For a control, the press must land on that very object: a child label passes it up, but a
    // nested handler would take it. An element without a control only needs the hit to be itself
    // or something beneath it.
    const bool reaches = control ? PressedBy(hitObject) == &object : IsUnder(hitObject, object);
    if (!reaches)
        return Refuse(who + " is blocked by " + UiPath(*hitObject.GetComponent<RectTransform>()));
    UiPressPoint press;
    press.ok = true;
    press.point = centre;
    return press;
}

}  // namespace

std::string UiPath(const RectTransform& rect) {
    const SceneObject& object = rect.GetSceneObject();
    const Canvas* canvas = object.GetComponentInParent<Canvas>(true);
    // Without a canvas above, top stays null and the walk below runs to the top of the hierarchy.
    const SceneObject* top = canvas ? &canvas->RootCanvas()->GetSceneObject() : nullptr;
    std::vector<const std::string*> names;
    for (const Transform* t = &object.GetTransform(); t; t = t->Parent()) {
        names.push_back(&t->GetSceneObject().Name());
        if (&t->GetSceneObject() == top)
            break;
    }
    std::string path;
    // Names were gathered from the element upwards, so they are joined in reverse.
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!path.empty())
            path += '/';
        path += **it;
    }
    return path;
}

std::vector<UiElementInfo> DescribeShownElements(UiSystem& ui) {
    ui.UpdateLayout();
    std::vector<RectTransform*> shown;
    ui.CollectShown(shown);
    std::vector<UiElementInfo> out;
    out.reserve(shown.size());
    for (RectTransform* rect : shown) {
        UiElementInfo info;
        info.path = UiPath(*rect);
        info.screenRect = ui.ScreenRect(*rect);
        if (const Text* text = rect->GetSceneObject().GetComponent<Text>(); text && IsAlive(text))
            info.text = text->GetText();
        // A press point alone is not enough: plain images and texts can be reached too, so a
        // Selectable is also required.
        info.interactable = PressPointOf(ui, *rect, info.path).ok &&
                            rect->GetSceneObject().GetComponent<Selectable>() != nullptr;
        out.push_back(std::move(info));
    }
    return out;
}

UiPressPoint FindPressPoint(UiSystem& ui, std::string_view path) {
    if (path.empty() || path.front() == '/' || path.back() == '/')
        return Refuse("'" + std::string(path) +
                      "' is no interface path (names such as Home/Button)");
    ui.UpdateLayout();
    std::vector<RectTransform*> elements;
    ui.CollectElements(elements);
    RectTransform* found = nullptr;
    std::string foundPath;
    // The loop goes on after a match so that a second one is noticed. Hidden elements are in the
    // list as well, so they can make a path ambiguous, and a lone hidden match is reported as
    // hidden rather than missing.
    for (RectTransform* rect : elements) {
        std::string full = UiPath(*rect);
        if (!Names(full, path))
            continue;
        if (found)
            return Refuse("'" + std::string(path) + "' names more than one interface element (" +
                          foundPath + ", " + full + "); give more of its path");
        found = rect;
        foundPath = std::move(full);
    }
    if (!found)
        return Refuse("there is no interface element " + std::string(path));
    return PressPointOf(ui, *found, foundPath);
}

}  // namespace eng
