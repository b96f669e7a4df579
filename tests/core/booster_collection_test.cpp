/*
 * Checks the record of booster counts through its access by kind, its fill and its JSON form. The
 * tests compare what the methods do with the public fields, so a kind wired to the wrong field
 * shows up. They also fix the edges: sums stop at the limits of int, and an unknown kind throws
 * and changes nothing.
 */
#include "core/booster_collection.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace {

using vindle::BoosterCollection;
using vindle::BoosterType;

TEST(BoosterCollection, EachKindHasItsOwnCount) {
    struct Case {
        BoosterType kind;
        // A pointer to member lets the loop read the field itself, independently of
        // GetAmountForBooster.
        int BoosterCollection::*field;
    };
    const Case cases[] = {
        {BoosterType::Hammer, &BoosterCollection::hammerAmount},
        {BoosterType::Blockers, &BoosterCollection::barrierAmount},
        {BoosterType::Magnet, &BoosterCollection::magnetAmount},
    };
    for (const auto& c : cases) {
        BoosterCollection boosters;
        boosters.SetAmountForBooster(c.kind, 5);
        boosters.AddAmountToBooster(c.kind, 2);
        EXPECT_EQ(boosters.*c.field, 7) << eng::EnumToString(c.kind);
        EXPECT_EQ(boosters.GetAmountForBooster(c.kind), 7);
        // The expected field already holds 7, so a total of 7 shows that nothing was added to the
        // other two.
        EXPECT_EQ(boosters.hammerAmount + boosters.barrierAmount + boosters.magnetAmount, 7)
            << "another count changed";
    }
}

TEST(BoosterCollection, AddsSignedAmountsWithoutWrapping) {
    BoosterCollection boosters;
    boosters.AddAmountToBooster(BoosterType::Hammer, -1);
    EXPECT_EQ(boosters.hammerAmount, -1);

    // max - 1 + 5 would pass the limit by 4, so the sum has to stop at max. The Blockers case
    // mirrors this at min.
    boosters.SetAmountForBooster(BoosterType::Magnet, std::numeric_limits<int>::max() - 1);
    boosters.AddAmountToBooster(BoosterType::Magnet, 5);
    EXPECT_EQ(boosters.magnetAmount, std::numeric_limits<int>::max());
    boosters.SetAmountForBooster(BoosterType::Blockers, std::numeric_limits<int>::min() + 1);
    boosters.AddAmountToBooster(BoosterType::Blockers, -5);
    EXPECT_EQ(boosters.barrierAmount, std::numeric_limits<int>::min());
}

TEST(BoosterCollection, FillAmountReturnsTheSameRecord) {
    BoosterCollection boosters{1, 2, 3};
    BoosterCollection& filled = boosters.FillAmount(0);
    // Compares addresses: a returned copy would have equal counts but fail here.
    EXPECT_EQ(&filled, &boosters);
    EXPECT_EQ(boosters, (BoosterCollection{0, 0, 0}));
    EXPECT_EQ(boosters.FillAmount(4), (BoosterCollection{4, 4, 4}));
}

TEST(BoosterCollection, UnknownKindThrowsNamingTheArgumentAndValue) {
    BoosterCollection boosters;
    const BoosterType bad[] = {static_cast<BoosterType>(3), static_cast<BoosterType>(-1)};
    for (BoosterType kind : bad) {
        std::string value = std::to_string(static_cast<int>(kind));
        // Generic, because each lambda passed in has its own type.
        auto expectThrow = [&](auto call) {
            try {
                call();
                ADD_FAILURE() << "no error for kind " << value;
            } catch (const std::out_of_range& e) {
                EXPECT_THAT(e.what(), ::testing::HasSubstr("boosterType"));
                EXPECT_THAT(e.what(), ::testing::HasSubstr(value));
            }
        };
        expectThrow([&] { (void)boosters.GetAmountForBooster(kind); });
        expectThrow([&] { boosters.SetAmountForBooster(kind, 1); });
        expectThrow([&] { boosters.AddAmountToBooster(kind, 1); });
    }
    // Runs after all the refused calls, so a write made before the throw would show here.
    EXPECT_EQ(boosters, BoosterCollection{});
}

TEST(BoosterCollection, JsonIsThreeIntegers) {
    eng::Json json = BoosterCollection{1, -2, 3};
    // The text comparison fixes the member order as well as the names.
    EXPECT_EQ(json.dump(), R"({"HammerAmount":1,"BarrierAmount":-2,"MagnetAmount":3})");
    // Members left out of the text read as 0.
    EXPECT_EQ(eng::Json::parse(R"({"MagnetAmount": 4})").get<BoosterCollection>(),
              (BoosterCollection{0, 0, 4}));
    // A fraction is refused, not cut down to 1.
    EXPECT_THROW((void)eng::Json::parse(R"({"HammerAmount": 1.5})").get<BoosterCollection>(),
                 eng::JsonError);
}

}  // namespace
