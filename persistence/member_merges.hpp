#pragma once
// Merges made from a saved record's member table: each member carries, as its columns, one rule
// per merge, and MergeMembers applies them member by member.
//
// A rule is called as rule(out, local, other, sides): `out` is the member of the record being
// made, `local` and `other` the member on either side, `sides` the whole records (for rules
// that weigh one member by another, such as coins by balls unlocked). A rule weighs the sides,
// never other members of the record being made, so the table's order does not matter.

#include <type_traits>

#include "engine/core/json_members.hpp"

namespace vindle::tallow {

/// The two merges of a saved record: the device's local copy into the live record, and the two
/// versions of a cloud conflict into a new record.
enum class MergeOf { LocalCopy, CloudConflict };

/// A member's merge rules: one for both merges, or one each.
template <class LocalCopyRule, class CloudConflictRule = LocalCopyRule>
struct Merges {
    constexpr explicit Merges(
        LocalCopyRule both) requires std::is_same_v<LocalCopyRule, CloudConflictRule>
        : localCopy(both), cloudConflict(both) {}
    constexpr Merges(LocalCopyRule local, CloudConflictRule cloud)
        : localCopy(local), cloudConflict(cloud) {}

    LocalCopyRule localCopy;
    CloudConflictRule cloudConflict;
};

template <class Rule>
Merges(Rule) -> Merges<Rule, Rule>;
template <class LocalCopyRule, class CloudConflictRule>
Merges(LocalCopyRule, CloudConflictRule) -> Merges<LocalCopyRule, CloudConflictRule>;

/// Sets every member of `sides.out` from `sides.local` and `sides.other` by its rule for `Kind`.
/// `Sides` holds the three records as `out`, `local` and `other`.
template <MergeOf Kind, class Sides, class... M>
void MergeMembers(const eng::MemberTable<M...>& table, const Sides& sides) {
    eng::ForEachMember(table, [&](const auto& member) {
        const auto& rules = member.columns;
        if constexpr (Kind == MergeOf::LocalCopy)
            rules.localCopy(member.Of(sides.out), member.Of(sides.local), member.Of(sides.other),
                            sides);
        else
            rules.cloudConflict(member.Of(sides.out), member.Of(sides.local),
                                member.Of(sides.other), sides);
    });
}

}  // namespace vindle::tallow
