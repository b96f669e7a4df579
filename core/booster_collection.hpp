#pragma once
// Booster counts: a member of every level file and of the saved player record.

#include "engine/core/json.hpp"
#include "engine/core/json_members.hpp"

namespace vindle {

enum class BoosterType : int { Magnet = 0, Blockers = 1, Hammer = 2 };

}  // namespace vindle

template <>
struct eng::EnumNames<vindle::BoosterType> {
    using enum vindle::BoosterType;
    static constexpr std::string_view typeName = "BoosterType";
    static constexpr eng::EnumEntry<vindle::BoosterType> entries[] = {
        {Magnet, "Magnet"},
        {Blockers, "Blockers"},
        {Hammer, "Hammer"},
    };
};

namespace vindle {

/// One count per booster kind. Counts are signed: a booster tutorial may take one below zero.
struct BoosterCollection {
    int hammerAmount = 0;   ///< BoosterType::Hammer
    int barrierAmount = 0;  ///< BoosterType::Blockers
    int magnetAmount = 0;   ///< BoosterType::Magnet

    /// These throw std::out_of_range, naming "boosterType" and the value, for a number that is
    /// not a booster kind.
    int GetAmountForBooster(BoosterType boosterType) const;
    void SetAmountForBooster(BoosterType boosterType, int newAmount);
    /// Adds a signed amount. Sums beyond the range of int stop at its ends instead of wrapping
    /// round to the opposite sign.
    void AddAmountToBooster(BoosterType boosterType, int additionFactor);
    /// Sets every count to `amount`; returns this same record.
    BoosterCollection& FillAmount(int amount);

    bool operator==(const BoosterCollection&) const = default;

    /// {"HammerAmount": n, "BarrierAmount": n, "MagnetAmount": n}; a missing member keeps its
    /// count.
    static constexpr auto kMembers =
        eng::Members(eng::Member("HammerAmount", &BoosterCollection::hammerAmount),
                     eng::Member("BarrierAmount", &BoosterCollection::barrierAmount),
                     eng::Member("MagnetAmount", &BoosterCollection::magnetAmount));
};

}  // namespace vindle
