#include <string>

#include "engine/ui/text.hpp"
#include "tests/engine/ui/ui_fixture.hpp"

namespace ui_test {
namespace {

using eng::Vec2;

// Every character one em wide and lines one em apart: widths are easy to count.
class MonoMeasurer final : public eng::TextMeasurer {
public:
    float Width(std::string_view text, float size) override {
        float n = 0;
        for (std::size_t i = 0; i < text.size();) {
            eng::NextCodePoint(text, i);
            ++n;
        }
        return n * size;
    }
    float LineHeight(float size) override { return size; }
};

class TextTest : public UiFixture {
protected:
    TextTest() { eng::SetTextMeasurer(std::make_unique<MonoMeasurer>()); }

    eng::Text& Label(Vec2 size, std::string_view content, float fontSize = 10) {
        auto& t =
            Add<eng::Text>("Label", nullptr, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, size});
        t.SetFontSize(fontSize);
        t.SetText(content);
        return t;
    }
};

TEST_F(TextTest, WrapsBetweenWordsAndCutsWhatIsTooLong) {
    struct Case {
        const char* text;
        float width;
        const char* shown;
    };
    const Case cases[] = {
        {"one two three", 130, "one two three"},
        {"one two three", 100, "one two\nthree"},  // 7 ems fit, "one two three" does not
        {"one  two", 40, "one\ntwo"},              // the spaces at a break go
        {"abcdefghij", 40, "abcd\nefgh\nij"},      // a word wider than the line
        {"a\n\nb", 100, "a\n\nb"},
        {"日本語のテキスト", 30, "日本語\nのテキ\nスト"},  // CJK breaks anywhere
        {"<size=20>ab</size> cd", 40, "ab\ncd"},           // sizes count: "ab" is 4 ems of 10
    };
    auto& t = Label({100, 1000}, "");
    for (const Case& c : cases) {
        t.GetRectTransform().SetSizeDelta({c.width, 1000});
        t.SetText(c.text);
        EXPECT_EQ(t.ShownText(), c.shown) << c.text << " in " << c.width;
    }
    t.SetHorizontalOverflow(eng::HorizontalWrapMode::Overflow);
    t.SetText("one two three");
    EXPECT_EQ(t.ShownText(), "one two three");
}

TEST_F(TextTest, TruncateDropsLinesThatDoNotFit) {
    auto& t = Label({40, 25}, "ab cd ef");
    EXPECT_EQ(t.ShownText(), "ab\ncd");
    EXPECT_EQ(t.LineCount(), 2);
    t.SetVerticalOverflow(eng::VerticalWrapMode::Overflow);
    EXPECT_EQ(t.ShownText(), "ab\ncd\nef");
}

TEST_F(TextTest, BestFitPicksTheLargestSizeThatFits) {
    struct Case {
        Vec2 rect;
        const char* text;
        float size;
    };
    const Case cases[] = {
        {{100, 20}, "abcde", 20},     // one line of five ems, as high as the rectangle
        {{100, 100}, "ab cd", 50},    // two lines of two ems
        {{100, 100}, "abcde", 33},    // the word is cut: "abc" and "de"
        {{10, 10}, "abcdefghij", 8},  // none fits: the smallest
    };
    auto& t = Label({100, 100}, "");
    t.SetBestFit(true, 8, 60);
    for (const Case& c : cases) {
        t.GetRectTransform().SetSizeDelta(c.rect);
        t.SetText(c.text);
        EXPECT_FLOAT_EQ(t.ShownFontSize(), c.size)
            << c.text << " in " << c.rect.x << "x" << c.rect.y;
    }
    // Markup sizes scale with the fitted size.
    t.GetRectTransform().SetSizeDelta({100, 100});
    t.SetFontSize(100);
    t.SetText("<size=50>a</size>b");  // at size s: a is s/2, b is s wide, one line
    t.SetBestFit(true, 1, 200);
    EXPECT_FLOAT_EQ(t.ShownFontSize(), 66);
    Frame();
    const auto commands = InterfaceCommands();
    ASSERT_EQ(commands.size(), 1u);
    const auto runs = List().RunsOf(List().texts[std::size_t(commands[0]->text)]);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_FLOAT_EQ(runs[0].size, 33);
    EXPECT_FLOAT_EQ(runs[1].size, 66);
}

TEST_F(TextTest, LayoutIsReusedUntilSomethingItDependsOnChanges) {
    auto& t = Label({100, 100}, "steady text");
    Frame();
    const auto laidOut = t.LayoutCount();
    Frame(10);
    EXPECT_EQ(t.LayoutCount(), laidOut);
    t.SetText("steady text");  // the same text
    t.color = {1, 0, 0, 1};
    t.SetAlignment(eng::TextAnchor::MiddleCenter);
    t.GetRectTransform().SetAnchoredPosition({30, 30});
    Frame(3);
    EXPECT_EQ(t.LayoutCount(), laidOut);

    auto changes = [&](auto&& change) {
        const auto before = t.LayoutCount();
        change();
        Frame(3);
        return t.LayoutCount() - before;
    };
    EXPECT_EQ(changes([&] { t.SetText("new text"); }), 1u);
    EXPECT_EQ(changes([&] { t.SetFontSize(12); }), 1u);
    EXPECT_EQ(changes([&] { t.GetRectTransform().SetSizeDelta({80, 100}); }), 1u);
    EXPECT_EQ(changes([&] { eng::SetTextMeasurer(std::make_unique<MonoMeasurer>()); }), 1u);
    // Height does not matter to a text that neither truncates nor fits.
    t.SetVerticalOverflow(eng::VerticalWrapMode::Overflow);
    Frame();
    EXPECT_EQ(changes([&] { t.GetRectTransform().SetSizeDelta({80, 300}); }), 0u);
}

TEST_F(TextTest, PlainTextShowsMarkupAsTyped) {
    auto& t = Label({1000, 100}, "<size=50>x</size>");
    t.SetRichText(false);
    EXPECT_EQ(t.ShownText(), "<size=50>x</size>");
    t.SetRichText(true);
    EXPECT_EQ(t.ShownText(), "x");
}

}  // namespace
}  // namespace ui_test
