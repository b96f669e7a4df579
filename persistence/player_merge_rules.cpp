/*
 * Decides, member by member, what a merged player record holds when two copies of it differ. Each
 * rule is a function object that receives both values and writes its choice to out; rules that
 * weigh more than the values themselves read save times, ball counts or the day from
 * PlayerMergeSides. ProgressIntoLiveTable goes further and changes the progress table of the
 * record being merged into. Rules that must agree with each other, such as the two for the daily
 * run, share the same test.
 */
#include "persistence/player_merge_rules.hpp"

#include "engine/core/log.hpp"
#include "persistence/vindle_player_data.hpp"

namespace vindle::merge {
namespace {

using MergeUtils::TakeHigherFloat;
using MergeUtils::TakeHigherInt;
using MergeUtils::TakeLatestInt;

bool Contains(const std::vector<std::string>& list, const std::string& id) {
    for (const std::string& item : list)
        if (item == id)
            return true;
    return false;
}

// Where the local side's daily run day is today, or neither side's is, the local side's run
// stands.
bool LocalRunStands(const PlayerMergeSides& sides) {
    // The day and its high score both rely on this test, so they come from the same side. With
    // today at 120, local 119 against other 120 gives false and the other run is taken; local 119
    // against other 118 gives true.
    return sides.local.dailyRunSeed == sides.today || sides.other.dailyRunSeed != sides.today;
}

}  // namespace

void PackProgress::operator()(std::optional<std::vector<int>>& out,
                              const std::optional<std::vector<int>>& local,
                              const std::optional<std::vector<int>>& other,
                              const PlayerMergeSides&) const {
    out = MergeUtils::MergePackProgress(local, other);
}

void CoinsOfMoreBalls::operator()(int& out, int local, int other,
                                  const PlayerMergeSides& sides) const {
    // Ball counts decide because the higher coin total may belong to the side that has not spent
    // yet: 5 balls with 10 coins against 3 balls with 400 coins gives 10. The counts come from the
    // two input records, so it does not matter whether the merged ball list has been written
    // already.
    const std::size_t localBalls = sides.local.ballsUnlocked.size();
    const std::size_t otherBalls = sides.other.ballsUnlocked.size();
    if (localBalls == otherBalls)
        out = TakeHigherInt(local, other);
    else
        out = localBalls > otherBalls ? local : other;
}

void LatestBall::operator()(int& out, int local, int other, const PlayerMergeSides& sides) const {
    out = TakeLatestInt(sides.local.saveTime, sides.other.saveTime, local, other);
}

void BallOfMoreBallsOrLatest::operator()(int& out, int local, int other,
                                         const PlayerMergeSides& sides) const {
    // The same weighing as in CoinsOfMoreBalls, so when the counts differ this rule and that one
    // pick the same side. Only a tie is settled by save time.
    const std::size_t localBalls = sides.local.ballsUnlocked.size();
    const std::size_t otherBalls = sides.other.ballsUnlocked.size();
    if (localBalls == otherBalls)
        LatestBall{}(out, local, other, sides);
    else
        out = localBalls > otherBalls ? local : other;
}

void TodaysRunSeed::operator()(float& out, float local, float other,
                               const PlayerMergeSides& sides) const {
    out = LocalRunStands(sides) ? local : other;
}

void TodaysRunHighscore::operator()(float& out, float local, float other,
                                    const PlayerMergeSides& sides) const {
    // Scores are comparable only when both belong to today. With today at 120, scores 35 and 50 on
    // that day give 50, but a local 90 from day 119 loses to the other side's 50 from day 120.
    const bool bothToday =
        sides.local.dailyRunSeed == sides.today && sides.other.dailyRunSeed == sides.today;
    if (bothToday)
        out = TakeHigherFloat(local, other);
    else
        out = LocalRunStands(sides) ? local : other;
}

void AppendLocalOnlyBalls::operator()(std::vector<std::string>& out,
                                      const std::vector<std::string>& local,
                                      const std::vector<std::string>& other,
                                      const PlayerMergeSides&) const {
    // Starting from a full copy keeps the live order and any repeats in it, while repeats among
    // the added balls are dropped: live [a, b] and local [c, b, c] give [a, b, c].
    std::vector<std::string> balls = other;
    for (const std::string& id : local)
        if (!Contains(balls, id))
            balls.push_back(id);
    out = std::move(balls);
}

void LocalThenRemoteOnlyBalls::operator()(std::vector<std::string>& out,
                                          const std::vector<std::string>& local,
                                          const std::vector<std::string>& other,
                                          const PlayerMergeSides&) const {
    // Starting empty puts both sides through the duplicate check, so repeats within one list go
    // too: local [b, b, a] and remote [c, a] give [b, a, c].
    std::vector<std::string> balls;
    for (const auto* side : {&local, &other})
        for (const std::string& id : *side)
            if (!Contains(balls, id))
                balls.push_back(id);
    out = std::move(balls);
}

void HigherBoosters::operator()(std::optional<BoosterCollection>& out,
                                const std::optional<BoosterCollection>& local,
                                const std::optional<BoosterCollection>& other,
                                const PlayerMergeSides&) const {
    if (noteAbsentLive && !other)
        eng::Log::Info("current data null boosters");
    const BoosterCollection l = local.value_or(BoosterCollection{});
    const BoosterCollection r = other.value_or(BoosterCollection{});
    BoosterCollection merged;
    // The counts are walked through the member table, so a booster listed there is merged without
    // a line of its own here.
    eng::ForEachMember(BoosterCollection::kMembers, [&](const auto& count) {
        count.Of(merged) = TakeHigherInt(count.Of(l), count.Of(r));
    });
    // The result is present even when both sides had no boosters.
    out = merged;
}

void ProgressIntoLiveTable::operator()(std::vector<LevelProgressData>& out,
                                       const std::vector<LevelProgressData>& local,
                                       const std::vector<LevelProgressData>&,
                                       const PlayerMergeSides& sides) const {
    // Through the table, which every read and the next save use.
    LevelProgressTable& table = sides.out.ProgressTable();
    // The live entries are already in the table, so the third list is not needed and only local
    // entries are walked. A match is changed in place through the pointer from Find.
    for (const LevelProgressData& entry : local) {
        if (LevelProgressData* mine = table.Find(entry.levelName))
            CombineMedals(*mine, entry);
        else
            table.Put(entry);
    }
    const auto entries = table.Entries();
    out.assign(entries.begin(), entries.end());
}

void ProgressLocalFirst::operator()(std::vector<LevelProgressData>& out,
                                    const std::vector<LevelProgressData>& local,
                                    const std::vector<LevelProgressData>& other,
                                    const PlayerMergeSides&) const {
    // Holding the remote list in a table lets each local entry find its counterpart by level name.
    LevelProgressTable otherTable;
    otherTable.Rebuild(other);
    LevelProgressTable progress;
    for (const LevelProgressData& entry : local) {
        // This test comes before the remote lookup because a level repeated in the local list is
        // already in the result, with any remote counterpart merged in. The repeat is combined
        // with that result instead of starting over from its own entry.
        if (LevelProgressData* seen = progress.Find(entry.levelName)) {
            *seen = CombineProgress(*seen, entry);
        } else if (const LevelProgressData* theirs = otherTable.Find(entry.levelName)) {
            // The copy starts from the local entry, so whatever CombineMedals leaves alone stays
            // local. The lock is cleared even if both sides had it set.
            LevelProgressData combined = entry;
            CombineMedals(combined, *theirs);
            combined.isLocked = false;
            progress.Put(std::move(combined));
        } else {
            // A level known only locally keeps its own lock state.
            progress.Put(entry);
        }
    }
    // Levels already combined above are skipped, so local [L1, L2] and remote [L2, L3] add only L3
    // here.
    for (const LevelProgressData& entry : otherTable.Entries())
        if (!progress.Contains(entry.levelName))
            progress.Put(entry);
    const auto entries = progress.Entries();
    out.assign(entries.begin(), entries.end());
}

}  // namespace vindle::merge
