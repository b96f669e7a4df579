/*
 * Builds the menu screens from JSON template data and connects them to a MenuManager. BuildElement
 * makes one element with its image, label and button and calls itself for the children;
 * BuildCanvas puts such elements under a screen canvas, and Make instantiates a template by its
 * path, registering the templates first when needed. BuildMenuCanvases runs the whole set-up: it
 * makes the canvases, finds their parts by path, stores them in the manager, adds the click
 * listeners and last sets which menus are visible. A path without an element throws, so a template
 * that lacks a part stops the set-up at once.
 */
#include "menus/menu_canvases.hpp"

#include <stdexcept>
#include <string>
#include <utility>

#include "core/localization.hpp"
#include "core/transition_button.hpp"
#include "engine/core/log.hpp"
#include "engine/render/sprite.hpp"
#include "engine/scene/template_data.hpp"
#include "engine/scene/templates.hpp"
#include "engine/scene/world.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/text.hpp"
#include "fx/ui_highlights.hpp"
#include "menus/hub_canvas.hpp"
#include "menus/menu_manager.hpp"
#include "menus/menu_widgets.hpp"

namespace vindle {

namespace {

using eng::Json;

eng::Vec2 Vec2Or(const Json& data, std::string_view name, eng::Vec2 fallback) {
    const auto it = data.find(name);
    if (it == data.end())
        return fallback;
    // The tests run left to right and stop at the first failure, so an element is read only once
    // the array is known to hold two.
    if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number())
        throw std::invalid_argument(std::string(name) + ": expected an array of two numbers");
    return {(*it)[0].get<float>(), (*it)[1].get<float>()};
}

// Circles, rings and polygons are made with a size of 1 whatever `size` says. The two rectangles
// need the real size, because their corner radius has to keep its proportion to the sides.
eng::Sprite ShapeOf(const std::string& shape, eng::Vec2 size, const Json& data) {
    const float corner = eng::MemberOr(data, "Corner", 40.0f);
    if (shape == "Circle")
        return eng::Sprite::Circle(1);
    if (shape == "Ring")
        return eng::Sprite::Ring(1, eng::MemberOr(data, "Thickness", 0.18f));
    if (shape == "Polygon") {
        const int sides = eng::MemberOr(data, "Sides", 6);
        // Both ends are allowed: 3 and 64 sides pass, 2 and 65 throw.
        if (sides < 3 || sides > 64)
            throw std::invalid_argument("Sides: " + std::to_string(sides) + " is outside 3 to 64");
        return eng::Sprite::Polygon(sides, 1);
    }
    // Size and corner are divided by the same 100: a 200 by 100 element with a corner of 40 gives
    // a 2 by 1 sprite with a corner of 0.4.
    if (shape == "RoundedRect")
        return eng::Sprite::RoundedRect(size / 100.0f, corner / 100.0f);
    if (shape == "Rect")
        return eng::Sprite::RoundedRect(size / 100.0f, 0);
    throw std::invalid_argument("Unknown shape '" + shape + "'");
}

/// A screen canvas on the template's root, drawn in the order its data gives.
void BuildCanvas(eng::SceneObject& root, const Json& data) {
    auto& canvas = root.AddComponent<eng::Canvas>();
    canvas.SetSortingOrder(eng::MemberOr(data, "SortingOrder", 0));
    canvas.SetMatchWidthOrHeight(eng::MemberOr(data, "Match", 0.5f));
    root.AddComponent<eng::GraphicRaycaster>();
    root.AddComponent<eng::CanvasGroup>();
    // Children are optional and are built in the order of the array, which becomes their sibling
    // order.
    if (auto it = data.find("Children"); it != data.end())
        for (const Json& child : *it)
            MenuTemplates::BuildElement(child, &root.GetTransform());
}

TransitionButton& AddTransition(eng::SceneObject& object, const Json& data) {
    auto& transition = object.AddComponent<TransitionButton>();
    transition.transitionColour = eng::ColorMemberOr(data, "TransitionColour", eng::Color::Black());
    // The presence of the key switches the custom caption on, while its text is read separately on
    // the next line.
    transition.useCustomString = data.contains("CustomString");
    transition.customString = eng::MemberOr(data, "CustomString", std::string());
    transition.useCurrentLevel = eng::MemberOr(data, "UseCurrentLevel", false);
    // With "FromButton" false no transform is set here. CircleWipeIn grows the wipe from the
    // middle when it has no transform to start at.
    if (eng::MemberOr(data, "FromButton", true))
        transition.buttonTransform = &object.GetTransform();
    return transition;
}

constexpr float kShineWidth = 90;

/// A band of light across `element`, hidden until its shimmer sweeps it; the element clips it.
void AddShimmer(eng::SceneObject& element, eng::Vec2 size) {
    element.AddComponent<eng::Mask>();
    eng::SceneObject& shine = eng::CreateUiObject("Shine", &element.GetTransform());
    auto& rect = *shine.GetComponent<eng::RectTransform>();
    // A 300 by 120 element gets a band 90 wide and 240 high; the mask cuts off what reaches past
    // the element.
    rect.SetSizeDelta({kShineWidth, size.y * 2});
    auto& image = shine.AddComponent<eng::Image>();
    image.color = {1, 1, 1, 0.45f};
    // The band lies over the element, so it must not catch the pointer in its place.
    image.raycastTarget = false;
    shine.SetActive(false);
    // The shimmer sits on the element and not on the band, so the component's own object stays
    // active while the band is switched off.
    element.AddComponent<UIShimmer>().thisTransform = &shine.GetTransform();
}

}  // namespace

namespace MenuTemplates {

/// The element at a path below `root` ("Panel/CloseButton"), or a clear error.
eng::SceneObject& At(eng::SceneObject& root, std::string_view path) {
    // Goes down one segment at a time and looks at direct children only. The first child with a
    // matching name wins, so a later sibling of the same name can't be reached by path.
    eng::Transform* at = &root.GetTransform();
    std::size_t start = 0;
    while (start <= path.size()) {
        // The last segment has no slash after it, so find gives npos and min caps it to the
        // length. For "Panel/Close" the ends are 5 and 11; start then becomes 12, past the length
        // of 11, and the loop stops. An empty path looks for a child with an empty name and does
        // not return the root.
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view name = path.substr(start, end - start);
        eng::Transform* found = nullptr;
        for (int i = 0; i < at->ChildCount(); ++i)
            if (at->GetChild(i)->GetSceneObject().Name() == name) {
                found = at->GetChild(i);
                break;
            }
        if (!found)
            throw std::runtime_error("The menu " + root.Name() + " has no element " +
                                     std::string(path));
        at = found;
        start = end + 1;
    }
    return at->GetSceneObject();
}

eng::Vec2 Vec2MemberOr(const Json& data, std::string_view name, eng::Vec2 fallback) {
    return Vec2Or(data, name, fallback);
}

// Throws for a missing element as well as for one without a button, so callers can use the
// reference without a check.
eng::Button& ButtonAt(eng::SceneObject& root, std::string_view path) {
    eng::Button* button = At(root, path).GetComponent<eng::Button>();
    if (!button)
        throw std::runtime_error("The element " + std::string(path) + " of " + root.Name() +
                                 " is no button");
    return *button;
}

eng::SceneObject& BuildElement(const Json& data, eng::Transform* parent) {
    eng::SceneObject& object =
        eng::CreateUiObject(eng::MemberOr(data, "Name", std::string("Element")), parent);
    auto& rect = *object.GetComponent<eng::RectTransform>();
    // "Anchor" gives one point for both corners, and "AnchorMin" or "AnchorMax" replaces just its
    // own corner. With only "AnchorMin" of [0, 0] the other corner stays at 0.5, 0.5.
    const eng::Vec2 anchor = Vec2Or(data, "Anchor", {0.5f, 0.5f});
    rect.SetAnchors(Vec2Or(data, "AnchorMin", anchor), Vec2Or(data, "AnchorMax", anchor));
    rect.SetPivot(Vec2Or(data, "Pivot", {0.5f, 0.5f}));
    const eng::Vec2 size = Vec2Or(data, "Size", {100, 100});
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(Vec2Or(data, "Position", {0, 0}));

    // The image hangs on "Colour" alone: "Shape", "Fill" and "RaycastTarget" are not read without
    // it.
    if (data.contains("Colour")) {
        auto& image = object.AddComponent<eng::Image>();
        image.color = eng::ColorMemberOr(data, "Colour", eng::Color::White());
        const std::string shape = eng::MemberOr(data, "Shape", std::string("Rect"));
        // A stretched element takes its size from its parent: draw the shape sliced then.
        image.sprite = ShapeOf(shape, size, data);
        if (shape == "Rect" || shape == "RoundedRect")
            image.type = eng::ImageType::Sliced;
        // An image has one type, so a fill replaces the slicing chosen above. Any other word than
        // the two directions throws.
        if (const std::string fill = eng::MemberOr(data, "Fill", std::string()); !fill.empty()) {
            if (fill != "Horizontal" && fill != "Vertical")
                throw std::invalid_argument("Fill: '" + fill +
                                            "' is neither Horizontal nor Vertical");
            image.type = eng::ImageType::Filled;
            image.fillMethod =
                fill == "Horizontal" ? eng::FillMethod::Horizontal : eng::FillMethod::Vertical;
            image.fillAmount = eng::MemberOr(data, "FillAmount", 1.0f);
        }
        // Unless the data says otherwise, only buttons catch the pointer, so decoration does not
        // block what lies behind it.
        image.raycastTarget = eng::MemberOr(data, "RaycastTarget", data.contains("Button"));
    }
    if (data.contains("Text") || data.contains("Term")) {
        // Image and text don't share an object. A coloured element named "Play" gets a child
        // "PlayText" for its label, while one without a colour carries the text itself; code that
        // looks up a label by path has to know which case applies.
        eng::SceneObject& label =
            data.contains("Colour")
                ? eng::CreateUiObject(object.Name() + "Text", &object.GetTransform())
                : object;
        auto& labelRect = *label.GetComponent<eng::RectTransform>();
        // A separate label is stretched over the whole element: its anchors are the parent's
        // corners and it adds no size of its own.
        if (&label != &object) {
            labelRect.SetAnchors({0, 0}, {1, 1});
            labelRect.SetSizeDelta({0, 0});
        }
        auto& text = label.AddComponent<eng::Text>();
        text.SetText(eng::MemberOr(data, "Text", std::string()));
        text.SetFontSize(eng::MemberOr(data, "FontSize", 60.0f));
        text.SetAlignment(eng::TextAnchor::MiddleCenter);
        text.color = eng::ColorMemberOr(data, "TextColour", eng::Color::White());
        // The label must not take the tap from the image behind it.
        text.raycastTarget = false;
        // A term shows its text of the current language; plain "Text" is for numbers.
        if (data.contains("Term")) {
            auto& localized = label.AddComponent<LocalizedText>();
            // The text is bound before the term is set, so SetTerm runs with its label in place.
            localized.text = &text;
            localized.SetTerm(eng::MemberOr(data, "Term", std::string()));
        }
    }
    if (data.contains("Button")) {
        object.AddComponent<eng::Button>();
        // The key alone makes the button. Its value may be a plain true; only an object can carry
        // a "Transition", hence the is_object test before the lookup.
        if (const Json& b = data["Button"]; b.is_object() && b.contains("Transition"))
            AddTransition(object, b["Transition"]);
    }
    if (auto it = data.find("Children"); it != data.end())
        for (const Json& child : *it)
            BuildElement(child, &object.GetTransform());
    // Last, so the light passes over the element's text and children too.
    if (eng::MemberOr(data, "Shimmer", false))
        AddShimmer(object, size);
    // Switched off only after all components and children are attached, so none of the steps above
    // works on an element that its own data has already made inactive.
    if (!eng::MemberOr(data, "Active", true))
        object.SetActive(false);
    return object;
}

// The "Eyes" and "Blink" children must exist, as At throws without them. The image is different:
// BuildElement adds one only when the data has a "Colour", so ballImage can be null.
MenuBall& AddMenuBall(eng::SceneObject& element) {
    auto& ball = element.AddComponent<MenuBall>();
    ball.ballTransform = &element.GetTransform();
    ball.ballImage = element.GetComponent<eng::Image>();
    eng::SceneObject& eyes = At(element, "Eyes");
    ball.eye = &eyes;
    ball.eyeParent = eyes.GetComponent<eng::RectTransform>();
    ball.blink = &At(element, "Blink");
    return ball;
}

eng::AnimationCurve CurveOr(const Json& data, std::string_view name, eng::AnimationCurve fallback) {
    const auto it = data.find(name);
    if (it == data.end())
        return fallback;
    // Keys that are present but can't be read are an error and don't fall back, so a broken curve
    // is noticed when the menu is built.
    auto curve = eng::AnimationCurve::FromJson(*it);
    if (!curve)
        throw std::invalid_argument(std::string(name) + ": expected a list of curve keys");
    return *std::move(curve);
}

void Register() {
    // The event system is not a screen, so it has a builder of its own, which adds no canvas and
    // ignores the data.
    eng::Templates::Register(std::string(kEventSystem), [](eng::SceneObject& root, const Json&) {
        root.AddComponent<eng::EventSystem>();
    });
    for (std::string_view path : {kHub, kGame, kLevelComplete, kTransition, kRemasterPopUp,
                                  kSelectedLevel, kPause, kSplash, kLoader})
        eng::Templates::Register(std::string(path), BuildCanvas);
    // Elements are built into a parent of the caller's with BuildElement.
    for (std::string_view path : {kLevelPackArea, kLevelButton, kSettings})
        eng::Templates::Register(std::string(path), [](eng::SceneObject&, const Json&) {});
}

// A path that is not found means the set was not registered yet, so the first call registers all
// of it and later calls skip that. For the name, "Menus/LevelButton" gives "LevelButton"; a path
// without a slash keeps its whole text, as npos + 1 wraps to 0.
eng::SceneObject& Make(std::string_view path, eng::Transform& parent) {
    if (!eng::Templates::Find(path))
        MenuTemplates::Register();
    eng::SceneObject* object = eng::Instantiate(path, &parent);
    if (!object)
        throw std::runtime_error("The menu template " + std::string(path) + " is missing");
    // Scripts and dumps name elements from here: "Hub/Home/PlayButton".
    object->SetName(std::string(path.substr(path.rfind('/') + 1)));
    return *object;
}

}  // namespace MenuTemplates

namespace {

using MenuTemplates::At;
using MenuTemplates::ButtonAt;
using MenuTemplates::Make;

/// Binds a results button to one of the manager's navigation handlers with its own wipe.
void BindNavigation(eng::SceneObject& root, std::string_view path, MenuManager& manager,
                    void (MenuManager::*handler)(TransitionButton*)) {
    eng::Button& button = ButtonAt(root, path);
    // The wipe is null when the button's data has no "Transition". The handlers accept that, and
    // the wipe is then black and starts in the middle.
    TransitionButton* wipe = button.GetSceneObject().GetComponent<TransitionButton>();
    MenuManager* menus = &manager;
    // The listener holds plain pointers. The wipe is a component of the button's own object, so
    // the two go together.
    button.onClick.AddListener([menus, wipe, handler] { (menus->*handler)(wipe); }, menus);
}

}  // namespace

void BuildMenuCanvases(MenuManager& menus) {
    menus.eventSystem = &Make(MenuTemplates::kEventSystem, menus.GetTransform());

    eng::SceneObject& hub = Make(MenuTemplates::kHub, menus.GetTransform());
    // The hub and its first page both carry the Home state, but only the page goes into the table.
    // EnableMenu(Home) therefore switches the page, and the hub has to be switched separately
    // through menus.hub.
    menus.hub = MenuOf(MenuState::Home, hub);
    eng::SceneObject& home = At(hub, "Home");
    menus.menus.push_back(MenuOf(MenuState::Home, home));
    {
        eng::Button& play = ButtonAt(home, "PlayButton");
        TransitionButton* transition = play.GetSceneObject().GetComponent<TransitionButton>();
        MenuManager* manager = &menus;
        play.onClick.AddListener([manager, transition] { manager->OnPlayButton(transition); },
                                 manager);
        ButtonAt(home, "RemasterButton")
            .onClick.AddListener([manager] { manager->ShowRemasterPopUp(); }, manager);
    }

    BuildHub(menus, hub);

    eng::SceneObject& game = Make(MenuTemplates::kGame, menus.GetTransform());
    menus.menus.push_back(MenuOf(MenuState::Game, game));
    eng::SceneObject& results = Make(MenuTemplates::kLevelComplete, menus.GetTransform());
    menus.menus.push_back(MenuOf(MenuState::LevelComplete, results));
    // Each path must exist in the template, or the set-up throws. The endless replay goes to
    // OnEndlessMode, which sets the mode again, while the level replays use OnReplayButton, which
    // leaves mode and level as they are.
    for (const auto& [path, handler] :
         {std::pair{"Panel/Level/Buttons/NextButton", &MenuManager::OnNextLevelButton},
          std::pair{"Panel/Level/Buttons/ReplayButton", &MenuManager::OnReplayButton},
          std::pair{"Panel/Level/Buttons/HomeButton", &MenuManager::OnBackButton},
          std::pair{"Panel/Level/Buttons/LastReplayButton", &MenuManager::OnReplayButton},
          std::pair{"Panel/Level/Buttons/LastHomeButton", &MenuManager::OnBackButton},
          std::pair{"Panel/Endless/Buttons/ReplayButton", &MenuManager::OnEndlessMode},
          std::pair{"Panel/Endless/Buttons/HomeButton", &MenuManager::OnBackButton}})
        BindNavigation(results, path, menus, handler);
    menus.confetti = &At(results, "Confetti");

    // The pop-up's routines run on an object that stays active while its canvas is put away.
    eng::SceneObject& popUpOwner = eng::CreateObject("RemasterPopUpOwner", &menus.GetTransform());
    eng::SceneObject& popUpCanvas = Make(MenuTemplates::kRemasterPopUp, popUpOwner.GetTransform());
    auto& popUp = popUpOwner.AddComponent<MenuPopUp>();
    // Made only for its canvas group and raycaster. It does not enter the table, so EnableMenu and
    // DisableMenu don't reach the pop-up.
    const Menu popUpMenu = MenuOf(MenuState::Home, popUpCanvas);
    popUp.canvasGroup = popUpMenu.canvasGroup;
    popUp.graphicRaycaster = popUpMenu.graphicRaycaster;
    popUp.parentTransform = At(popUpCanvas, "Panel").GetComponent<eng::RectTransform>();
    popUp.targetPosition =
        eng::MemberOr(eng::Templates::Data(MenuTemplates::kRemasterPopUp), "TargetPosition", 0.0f);
    menus.remasterPopUp = &popUp;
    {
        MenuManager* manager = &menus;
        ButtonAt(popUpCanvas, "Panel/CloseButton")
            .onClick.AddListener([manager] { manager->CloseRemasterPopUp(); }, manager);
    }

    eng::SceneObject& transition = Make(MenuTemplates::kTransition, menus.GetTransform());
    menus.transitionCanvas = &transition;
    menus.transitionImage = At(transition, "Fade").GetComponent<eng::Image>();
    eng::SceneObject& wipe = At(transition, "Wipe");
    menus.transitionWipe = wipe.GetComponent<eng::RectTransform>();
    menus.transitionWipeImage = wipe.GetComponent<eng::Image>();
    eng::SceneObject& caption = At(transition, "Caption");
    menus.transitionTextTransform = caption.GetComponent<eng::RectTransform>();
    // The caption has two texts: this one shows a button's custom string, the next one the current
    // level's number. CircleWipeIn switches on those that the button asks for.
    menus.transitionLocalize = At(caption, "Term").GetComponent<eng::Text>();
    menus.levelParams = At(caption, "Level").GetComponent<eng::Text>();
    const Json& look = eng::Templates::Data(MenuTemplates::kTransition);
    menus.enabledColour = eng::ColorMemberOr(look, "EnabledColour", eng::Color::Black());
    menus.disabledColour = eng::ColorMemberOr(look, "DisabledColour", eng::Color::Clear());

    // The game starts on the home screen.
    transition.SetActive(false);
    popUp.DisableCanvasImmediate();
    // The home page lies inside the hub, so both have to be active for it to show.
    UpdateCanvasGroup::ActivateCanvasGroup(menus.hub);
    menus.EnableMenu(MenuState::Home);
    menus.DisableMenu(MenuState::Game);
    menus.DisableMenu(MenuState::LevelComplete);
    // This function adds no table entry for SelectedLevel; a state without an entry is skipped
    // quietly.
    menus.DisableMenu(MenuState::SelectedLevel);
}

}  // namespace vindle
