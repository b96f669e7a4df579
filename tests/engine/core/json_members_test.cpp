/*
 * Checks how records described by a kMembers table are written to and read from JSON. Walk covers
 * the path through the parsed tree: output order, missing values, error paths, defaults and owner
 * columns. Trail and Stride cover reading straight from text, where ReadPlainJsonText returns
 * nothing for input it does not take and ReadJsonTextDirect must then give what the tree gives,
 * down to the error text.
 */
#include "engine/core/json_members.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using eng::Json;
using eng::JsonError;

// The numbers matter as well as the names: a Shade written as 1 in JSON is read as Light.
enum class Shade { Dark = 0, Light = 1 };

}  // namespace

// A specialisation cannot be declared inside the unnamed namespace, so that is closed here and
// reopened below. It has to come before the first table that reads or writes a Shade.
template <>
struct eng::EnumNames<Shade> {
    using enum Shade;
    static constexpr std::string_view typeName = "Shade";
    static constexpr eng::EnumEntry<Shade> entries[] = {{Dark, "Dark"}, {Light, "Light"}};
};

namespace {

// A member stored as text, to show a form of the owner's own.
struct TimesTen {
    // 3 is written as "30", and "70" is read as 7.
    static Json Write(int value) { return std::to_string(value * 10); }
    static void Read(const Json& json, int& out) {
        out = std::stoi(eng::JsonAs<std::string>(json)) / 10;
    }
};

struct Step {
    float length = 1;
    Shade shade = Shade::Dark;

    static constexpr auto kMembers =
        eng::Members(eng::Member("Length", &Step::length), eng::Member("Shade", &Step::shade));
};

// The owner's column: which of its members a merge sums.
struct Summed {
    // The defaults test finds such members by this type and does not look at the flag.
    bool summed = false;
};

struct Walk {
    std::string name = "walk";
    std::vector<Step> steps;
    std::optional<Step> last;
    std::optional<std::vector<int>> marks;
    int tens = 0;
    Json notes;

    // The order here is the order of the output. The defaults take effect through ApplyDefaults: a
    // newly made Walk still has Last and Marks empty and writes them as null.
    static constexpr auto kMembers = eng::Members(
        eng::Member("Name", &Walk::name), eng::Member("Steps", &Walk::steps, Summed{true}),
        eng::Member("Last", &Walk::last).Default(Step{2, Shade::Light}),
        eng::Member("Marks", &Walk::marks).Default([] {
            // A constexpr table cannot keep a vector's heap storage, so the default is a function
            // that builds the list when it is needed.
            return std::vector<int>{0, 0};
        }),
        eng::Member<TimesTen>("Tens", &Walk::tens),
        eng::Member<eng::JsonObjectForm>("Notes", &Walk::notes));
};

TEST(JsonMembers, WritesInTableOrderWithNullForAbsent) {
    Walk walk;
    walk.steps = {{0.5f, Shade::Light}, {}};
    walk.tens = 3;
    EXPECT_EQ(Json(walk).dump(),
              R"({"Name":"walk","Steps":[{"Length":0.5,"Shade":"Light"},)"
              R"({"Length":1.0,"Shade":"Dark"}],"Last":null,"Marks":null,"Tens":"30",)"
              R"("Notes":null})");
    EXPECT_EQ((eng::MemberNames(Walk::kMembers)),
              (std::array<std::string_view, 6>{"Name", "Steps", "Last", "Marks", "Tens", "Notes"}));
}

TEST(JsonMembers, ReadsInAnyOrderAndMissingOrNullKeepTheValue) {
    // Covers keys out of table order, an unknown key that is skipped, a null that leaves Name
    // alone and a Shade given by number.
    const Walk walk = Json::parse(R"({"Tens": "70", "Extra": 1, "Name": null,
        "Last": {"Shade": 1}, "Marks": [4], "Notes": {"a": [1]},
        "Steps": [{"Length": 3}, {}]})")
                          .get<Walk>();
    EXPECT_EQ(walk.name, "walk");
    EXPECT_EQ(walk.tens, 7);
    ASSERT_TRUE(walk.last);
    EXPECT_EQ(walk.last->shade, Shade::Light);
    // The 1 is Step's own default, not the 2 from Last's table entry, so reading an element does
    // not start from the table's default.
    EXPECT_EQ(walk.last->length, 1.0f);  // a new element starts from its own defaults
    EXPECT_EQ(walk.marks, (std::vector<int>{4}));
    EXPECT_EQ(walk.notes, Json::parse(R"({"a": [1]})"));
    ASSERT_EQ(walk.steps.size(), 2u);
    EXPECT_EQ(walk.steps[0].length, 3.0f);

    // Walk has no equality operator, so the round trip is compared as JSON.
    const Walk written = Json(walk).get<Walk>();
    EXPECT_EQ(Json(written), Json(walk));
}

TEST(JsonMembers, ErrorsNameTheMemberPath) {
    struct Case {
        const char* text;
        const char* message;
    };
    // The path joins members with dots and list positions, counted from 0, in brackets. When the
    // outermost value itself is wrong there is no path, as in the last case.
    const Case cases[] = {
        {R"({"Steps": [{}, {"Length": "far"}]})",
         "Steps[1].Length: expected a number, got string \"far\""},
        {R"({"Steps": [{}, null]})", "Steps[1]: expected an object, got null"},
        {R"({"Steps": {}})", "Steps: expected a list, got object"},
        {R"({"Last": {"Shade": "Grey"}})", "Last.Shade: \"Grey\" is not a Shade"},
        {R"({"Marks": [1, true]})", "Marks[1]: expected a whole number"},
        {R"({"Notes": [1]})", "Notes: expected an object, got array"},
        {R"([])", "expected an object, got array"},
    };
    for (const auto& c : cases) {
        try {
            (void)Json::parse(c.text).get<Walk>();
            // Reached only if the read did not throw.
            ADD_FAILURE() << c.text << " was read";
        } catch (const JsonError& e) {
            // Only the start is compared, so a message may go on with more detail.
            EXPECT_TRUE(std::string_view(e.what()).starts_with(c.message)) << e.what();
        }
    }
}

TEST(JsonMembers, DefaultsAndColumnsBelongToTheOwner) {
    Walk walk;
    eng::ApplyDefaults(walk, Walk::kMembers);
    EXPECT_EQ(walk.last->length, 2.0f);
    EXPECT_EQ(walk.marks, (std::vector<int>{0, 0}));
    EXPECT_EQ(walk.name, "walk");  // no default: left as it was

    std::vector<std::string_view> summed;
    eng::ForEachMember(Walk::kMembers, [&](const auto& member) {
        // Each member may have a different column type, so the choice is made at compile time
        // inside the generic lambda.
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(member.columns)>, Summed>)
            summed.push_back(member.name);
    });
    EXPECT_EQ(summed, (std::vector<std::string_view>{"Steps"}));
}

// --- reading straight from text ---------------------------------------------------------------

struct Mark {
    std::optional<Shade> shade;
    int height = 0;

    static constexpr auto kMembers =
        eng::Members(eng::Member("Shade", &Mark::shade), eng::Member("Height", &Mark::height));
};

// Every form that reads text, nested as the level files nest them.
struct Trail {
    std::string name = "trail";
    bool open = false;
    // The narrow type sets the range: 200 is read in the cases below, while 256 is an error.
    std::uint8_t steps = 3;
    Shade shade = Shade::Dark;
    std::optional<Mark> first;
    std::vector<Mark> marks;
    std::vector<std::string> tags;
    Json notes;

    // Marks takes at most two elements, so the case with three is refused.
    static constexpr auto kMembers = eng::Members(
        eng::Member("Name", &Trail::name), eng::Member("Open", &Trail::open),
        eng::Member("Steps", &Trail::steps), eng::Member("Shade", &Trail::shade),
        eng::Member("First", &Trail::first),
        eng::Member<eng::BoundedListForm<eng::JsonForm<Mark>, 2>>("Marks", &Trail::marks),
        eng::Member<eng::NullWhenEmptyForm<eng::ListForm<eng::JsonForm<std::string>>>>(
            "Tags", &Trail::tags),
        eng::Member<eng::JsonObjectForm>("Notes", &Trail::notes));
};

// A float member has no text reader: the record always goes through the tree.
struct Stride {
    float length = 1;
    static constexpr auto kMembers = eng::Members(eng::Member("Length", &Stride::length));
};

// What a reader gave: the record as written back, or the error's text.
std::string Outcome(auto read) {
    // Turns success and failure alike into text, so two readers can be compared with one equality
    // check, error wording included.
    try {
        return Json(read()).dump();
    } catch (const std::exception& e) {
        return std::string("error: ") + e.what();
    }
}

TEST(JsonText, ReadsWhatTheTreeReadsAndGivesWayOnTheRest) {
    struct Case {
        const char* text;
        bool plain;  // read without the tree
    };
    // False in the second column covers both valid input left to the tree, such as a Shade of 1 or
    // a repeated Name, and input that is an error for both readers. A key repeated inside Notes is
    // still read plainly and must come out as the tree gives it. The three bytes before the "bom"
    // case are the UTF-8 byte order mark.
    const Case cases[] = {
        {R"({})", true},
        {R"(  {"Name": "a", "Open": true, "Steps": 200, "Shade": "Light"}  )", true},
        {"\xEF\xBB\xBF{\"Name\": \"bom\"}", true},
        {"{\n\t\"Open\":false,\r\n\"Steps\":0}", true},
        {R"({"Shade": "1", "Steps": -0})", true},  // a name or a number in text, as the tree takes
        {R"({"First": {"Shade": null, "Height": -7}, "Marks": [{}, {"Shade": "Dark"}]})", true},
        {R"({"First": null, "Name": null, "Tags": null, "Marks": []})", true},
        {R"({"Tags": ["x", "y z"], "Notes": {"b": "1", "a": true, "c": null, "b": "2"}})", true},
        {R"({"Notes": {}})", true},
        // the tree's to read
        {R"({"Name": "caf\u00e9"})", false},
        {R"({"Name": "tab\there"})", false},
        {"{\"Name\": \"caf\xC3\xA9\"}", false},
        {R"({"Name": "a", "Name": "b"})", false},
        {R"({"First": {"Height": 1}, "First": {"Shade": "Light"}})", false},
        {R"({"Unknown": [1, {"x": 2}], "Name": "kept"})", false},
        {R"({"Shade": 1})", false},
        {R"({"Notes": {"n": 1.5, "o": {"deep": []}}})", false},
        // errors, in the tree's words
        {R"({"Steps": 2.0})", false},
        {R"({"Steps": 1e2})", false},
        {R"({"Steps": 256})", false},
        {R"({"Steps": 01})", false},
        {R"({"Steps": -})", false},
        {R"({"Steps": 99999999999999999999999})", false},
        {R"({"Open": "true"})", false},
        {R"({"Shade": "Grey"})", false},
        {R"({"Marks": [{}, {}, {}]})", false},
        {R"({"Marks": [null]})", false},
        {R"({"Marks": [{},]})", false},
        {R"({"Tags": "x"})", false},
        {R"({"Notes": []})", false},
        {R"({"Name": "a"} x)", false},
        {R"({"Name": "a")", false},
        {R"({"Name": "a})", false},
        {R"({"Open": tru})", false},
        {R"({"Open": nullx})", false},
        {R"([])", false},
        {"", false},
    };
    for (const Case& c : cases) {
        // Adds the input text to any failure in this round of the loop.
        SCOPED_TRACE(c.text);
        // The tree's outcome is the reference for both of the other readers.
        const std::string tree =
            Outcome([&] { return eng::ReadJsonText<Trail>(c.text, "trail file"); });
        EXPECT_EQ(Outcome([&] { return eng::ReadJsonTextDirect<Trail>(c.text, "trail file"); }),
                  tree);
        const std::optional<Trail> plain = eng::ReadPlainJsonText<Trail>(c.text);
        // Checked in both directions, so the plain reader fails here if it takes too much as well
        // as too little.
        EXPECT_EQ(plain.has_value(), c.plain);
        if (plain) {
            EXPECT_EQ(Json(*plain).dump(), tree);
        }
    }
}

TEST(JsonText, RecordsWithoutTextFormsGoThroughTheTree) {
    // One member without a text form is enough to rule out the whole record, and this is settled
    // at compile time.
    static_assert(!eng::TextForm<eng::JsonForm<Stride>, Stride>);
    EXPECT_FALSE(eng::ReadPlainJsonText<Stride>(R"({"Length": 2})"));
    // The same text that the plain reader turned down is read here through the tree.
    EXPECT_EQ(eng::ReadJsonTextDirect<Stride>(R"({"Length": 2})", "stride").length, 2);
    EXPECT_THROW(eng::ReadJsonTextDirect<Stride>(R"({"Length": "2"})", "stride"), eng::JsonError);
}

}  // namespace
