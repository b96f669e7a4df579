/*
 * Maps a booster kind to its counter and reads, sets or adds to it. The three per-kind methods go
 * through AmountFor, so the mapping and the error for an unknown kind live in one place.
 */
#include "core/booster_collection.hpp"

#include <limits>
#include <stdexcept>
#include <string>

namespace vindle {
namespace {

[[noreturn]] void ThrowNotABooster(BoosterType boosterType) {
    throw std::out_of_range("boosterType: " + std::to_string(static_cast<int>(boosterType)) +
                            " is not a booster kind");
}

// Deduces the record's constness: the const getter receives a const int&, the setters an int& they
// can write through.
template <class Collection>
auto& AmountFor(Collection& boosters, BoosterType boosterType) {
    switch (boosterType) {
        case BoosterType::Hammer:
            return boosters.hammerAmount;
        case BoosterType::Blockers:
            return boosters.barrierAmount;
        case BoosterType::Magnet:
            return boosters.magnetAmount;
    }
    // Reached when a number outside the enumerators was cast to BoosterType.
    ThrowNotABooster(boosterType);
}

}  // namespace

int BoosterCollection::GetAmountForBooster(BoosterType boosterType) const {
    return AmountFor(*this, boosterType);
}

void BoosterCollection::SetAmountForBooster(BoosterType boosterType, int newAmount) {
    AmountFor(*this, boosterType) = newAmount;
}

void BoosterCollection::AddAmountToBooster(BoosterType boosterType, int additionFactor) {
    int& amount = AmountFor(*this, boosterType);
    // Summed in the wider type so the overflow can be seen: 2147483647 + 1 gives 2147483648 here
    // and is then cut back to 2147483647.
    long long sum = static_cast<long long>(amount) + additionFactor;
    if (sum > std::numeric_limits<int>::max())
        sum = std::numeric_limits<int>::max();
    else if (sum < std::numeric_limits<int>::min())
        sum = std::numeric_limits<int>::min();
    amount = static_cast<int>(sum);
}

BoosterCollection& BoosterCollection::FillAmount(int amount) {
    hammerAmount = amount;
    barrierAmount = amount;
    magnetAmount = amount;
    return *this;
}

}  // namespace vindle
