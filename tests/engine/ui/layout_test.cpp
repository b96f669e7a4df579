/*
 * Puts layout groups and size fitters on elements and checks where the children end up. Group
 * makes a container of fixed size, Children fills it, and Place measures a child's corner from the
 * group's, so expected values read as padding plus sizes plus spacing. Settings may change between
 * frames, and the next Frame() arranges the same children again. The last test goes the other way
 * and lets content decide the size.
 */
#include <vector>

#include "engine/ui/layout.hpp"
#include "engine/ui/text.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

namespace ui_test {
namespace {

using eng::Vec2;

// Each child's rectangle relative to the group's top-left corner: (left, top) distances.
class LayoutTest : public UiFixture {
protected:
    eng::RectTransform& Group(Vec2 size) {
        return Element("Group", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {}, size});
    }
    std::vector<eng::RectTransform*> Children(eng::RectTransform& group, std::vector<Vec2> sizes) {
        std::vector<eng::RectTransform*> out;
        for (std::size_t i = 0; i < sizes.size(); ++i)
            out.push_back(&Element("Child" + std::to_string(i), &group.GetTransform(),
                                   {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, sizes[i]}));
        return out;
    }
    /// Top-left corner of a child, measured right and down from the group's top-left.
    static Vec2 Place(const eng::RectTransform& group, const eng::RectTransform& child) {
        // Corner 1 is the top left. World y goes up while the result counts down, so y is
        // subtracted the other way round.
        const auto g = group.GetWorldCorners();
        const auto c = child.GetWorldCorners();
        return {c[1].x - g[1].x, g[1].y - c[1].y};
    }
};

TEST_F(LayoutTest, VerticalGroupStacksItsChildren) {
    auto& group = Group({300, 600});
    auto& layout = group.GetSceneObject().AddComponent<eng::VerticalLayoutGroup>();
    // Left, right, top, bottom. The first child therefore starts at (10, 30), the second at 30 +
    // 50 + 5 = 85 and the third at 85 + 80 + 5 = 170.
    layout.padding = {10, 20, 30, 40};
    layout.spacing = 5;
    layout.childForceExpandWidth = false;
    layout.childForceExpandHeight = false;
    auto kids = Children(group, {{100, 50}, {200, 80}, {50, 20}});
    auto& hidden = Element("Hidden", &group.GetTransform(),
                           {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {10, 10}});
    // An inactive child takes neither room nor spacing; counting it would shift the centred block
    // below.
    hidden.GetSceneObject().SetActive(false);
    Frame();
    ExpectNear(Place(group, *kids[0]), {10, 30});
    ExpectNear(Place(group, *kids[1]), {10, 85});
    ExpectNear(Place(group, *kids[2]), {10, 170});
    ExpectNear(kids[1]->Rect().Size(), {200, 80});

    // Centred, with the widths controlled and stretched to the room.
    layout.childAlignment = eng::TextAnchor::MiddleCenter;
    layout.childControlWidth = true;
    layout.childForceExpandWidth = true;
    Frame();
    const float block = 50 + 80 + 20 + 2 * 5;
    // Padding leaves 600 - 70 = 530 of height, and the 160 high block is centred in it: 30 + 370 /
    // 2 = 215. Widths stretch to 300 - 10 - 20 = 270, while heights are not controlled and stay.
    const float top = 30 + (600 - 70 - block) / 2;
    ExpectNear(Place(group, *kids[0]), {10, top});
    ExpectNear(kids[0]->Rect().Size(), {270, 50});
    ExpectNear(Place(group, *kids[2]), {10, top + 50 + 5 + 80 + 5});
}

TEST_F(LayoutTest, HorizontalGroupSharesSpareRoomWhenExpanding) {
    auto& group = Group({400, 100});
    auto& layout = group.GetSceneObject().AddComponent<eng::HorizontalLayoutGroup>();
    layout.spacing = 10;
    layout.childControlWidth = true;
    layout.childControlHeight = true;
    auto kids = Children(group, {{0, 0}, {0, 0}});
    // Their preferred widths come from their images' sprites.
    for (auto* k : kids) {
        auto& image = k->GetSceneObject().AddComponent<eng::Image>();
        image.sprite = eng::Sprite::RoundedRect({1, 0.5f}, 0.1f);  // 100 x 50 canvas units
    }
    layout.childForceExpandWidth = false;
    layout.childForceExpandHeight = false;
    Frame();
    ExpectNear(kids[0]->Rect().Size(), {100, 50});
    ExpectNear(Place(group, *kids[1]), {110, 0});
    // Preferred widths and spacing use 210 of 400; the spare 190 is split evenly, so each child
    // gets 100 + 95 = 195.
    layout.childForceExpandWidth = true;
    Frame();
    ExpectNear(kids[0]->Rect().Size(), {195, 50});
    ExpectNear(Place(group, *kids[1]), {205, 0});
}

TEST_F(LayoutTest, GridFillsRowsOfCells) {
    auto& group = Group({500, 500});
    auto& grid = group.GetSceneObject().AddComponent<eng::GridLayoutGroup>();
    grid.cellSize = {100, 60};
    grid.spacing = {10, 20};
    grid.constraint = eng::GridLayoutGroup::Constraint::FixedColumnCount;
    // Four cells would fit in 500, as 4 * 100 + 3 * 10 = 430, so the fourth child wraps because of
    // the constraint. Columns are 110 apart and rows 80.
    grid.constraintCount = 3;
    auto kids = Children(group, std::vector<Vec2>(7, Vec2{1, 1}));
    Frame();
    ExpectNear(Place(group, *kids[0]), {0, 0});
    ExpectNear(Place(group, *kids[2]), {220, 0});
    ExpectNear(Place(group, *kids[3]), {0, 80});
    ExpectNear(Place(group, *kids[6]), {0, 160});
    ExpectNear(kids[6]->Rect().Size(), {100, 60});
}

TEST_F(LayoutTest, ContentSizeFitterSizesToItsChildren) {
    // The height starts at 0 and the pivot is at the top, so the fitter grows the list downwards
    // to 10 + 120 + 8 + 10 = 148.
    auto& list = Element("List", nullptr, {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {}, {300, 0}});
    auto& layout = list.GetSceneObject().AddComponent<eng::VerticalLayoutGroup>();
    layout.padding = {0, 0, 10, 10};
    layout.spacing = 4;
    layout.childForceExpandHeight = false;
    auto& fitter = list.GetSceneObject().AddComponent<eng::ContentSizeFitter>();
    fitter.verticalFit = eng::ContentSizeFitter::FitMode::PreferredSize;
    auto kids = Children(list, {{100, 40}, {100, 40}, {100, 40}});
    Frame();
    EXPECT_FLOAT_EQ(list.Rect().height, 10 + 3 * 40 + 2 * 4 + 10);
    // A fourth row, and the list grows at once when asked.
    auto& more = Element("More", &list.GetTransform(),
                         {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {100, 100}});
    eng::LayoutRebuilder::ForceRebuildLayoutImmediate(list);
    EXPECT_FLOAT_EQ(list.Rect().height, 10 + 3 * 40 + 100 + 3 * 4 + 10);
    ExpectNear(Place(list, more), {0, 10 + 3 * 44});

    // A fitted label grows with its text.
    auto& label =
        Add<eng::Text>("Label", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {0, 0}});
    // Without overflow the text would have to wrap at the label's starting width of 0.
    label.SetHorizontalOverflow(eng::HorizontalWrapMode::Overflow);
    auto& labelFit = label.GetSceneObject().AddComponent<eng::ContentSizeFitter>();
    labelFit.horizontalFit = eng::ContentSizeFitter::FitMode::PreferredSize;
    labelFit.verticalFit = eng::ContentSizeFitter::FitMode::PreferredSize;
    label.SetFontSize(50);
    label.SetText("ab");
    Frame();
    eng::EstimatedTextMeasurer m;
    ExpectNear(label.GetRectTransform().Rect().Size(), {m.Width("ab", 50), m.LineHeight(50)});
    // The longest line sets the width and the number of lines the height.
    label.SetText("ab\nabcd");
    Frame();
    ExpectNear(label.GetRectTransform().Rect().Size(), {m.Width("abcd", 50), 2 * m.LineHeight(50)});
}

}  // namespace
}  // namespace ui_test
