// Teams: membership kept in step with the players' team field, the list's slots and look-ups,
// and both saved forms.
#include "players/player.h"
#include "players/teams.h"
#include "poArchive.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The members come back in the iterator's order, ending at the first null, so comparing with an
// expected vector checks the order of joining as well as who belongs.
std::vector<player*> membersOf(const CTeam& team) {
    std::vector<player*> out;
    teamMemberIterator it(team);
    while (player* p = it.next())
        out.push_back(p);
    return out;
}

// An emptied slot gives no element here, so the result can be shorter than the list's getCount().
std::vector<CTeam*> teamsOf(const CTeamList& list) {
    std::vector<CTeam*> out;
    teamIterator it(list);
    while (CTeam* t = it.next())
        out.push_back(t);
    return out;
}

class teams : public ::testing::Test {
  protected:
    // The tests make their players before a team on the stack, so such a team is destroyed first
    // and lets go of members that still exist.
    std::unique_ptr<player> make(int32_t number) {
        return std::make_unique<player>(number, nullptr, number);
    }
};

TEST_F(teams, MembersJoinAtTheTailAndLeaveAnywhere) {
    auto a = make(1), b = make(2), c = make(3), d = make(4);
    CTeam team;
    team.addPlayer(a.get());
    team.addPlayer(b.get());
    team.addPlayer(c.get());
    // addPlayer keeps two records in step: the team's own list and the player's team field.
    EXPECT_EQ(a->getTeam(), &team);
    // Removing the last member moves the tail back: a newcomer follows the second member.
    team.removePlayer(c.get());
    EXPECT_EQ(c->getTeam(), nullptr);
    team.addPlayer(d.get());
    EXPECT_EQ(membersOf(team), (std::vector<player*>{a.get(), b.get(), d.get()}));
    // The first member leaves this time, so the head of the list has to move on to b.
    team.removePlayer(a.get());
    EXPECT_EQ(membersOf(team), (std::vector<player*>{b.get(), d.get()}));
    EXPECT_FALSE(team.hasPlayer(a.get()));
    EXPECT_TRUE(team.hasPlayer(d.get()));
    // Emptying the team and filling it again starts a fresh list.
    team.removePlayer(b.get());
    team.removePlayer(d.get());
    EXPECT_TRUE(membersOf(team).empty());
    team.addPlayer(c.get());
    EXPECT_EQ(membersOf(team), (std::vector<player*>{c.get()}));
}

TEST_F(teams, RemovingANonMemberLeavesItsTeamAlone) {
    auto a = make(1), b = make(2);
    CTeam home, other;
    home.addPlayer(a.get());
    other.addPlayer(b.get());
    // b belongs to the other team, so this call must neither clear b's team field nor disturb
    // home's list.
    home.removePlayer(b.get());
    EXPECT_EQ(b->getTeam(), &other);
    EXPECT_EQ(membersOf(home), (std::vector<player*>{a.get()}));
}

TEST_F(teams, ADeletedTeamLeavesItsMembersTeamless) {
    auto a = make(1), b = make(2);
    auto team = std::make_unique<CTeam>();
    team->addPlayer(a.get());
    team->addPlayer(b.get());
    // The team goes before its members here. A team field left set would point at freed memory,
    // which a player would then use when it leaves its team on deletion.
    team.reset();
    EXPECT_TRUE(a->hasNoTeam());
    EXPECT_TRUE(b->hasNoTeam());
}

TEST_F(teams, APlayerLeavesItsTeamWhenDeleted) {
    auto a = make(1), b = make(2);
    CTeam team;
    team.addPlayer(a.get());
    team.addPlayer(b.get());
    // Deleting the player has to unlink it from the team, or the walk in membersOf would go
    // through a freed member.
    a.reset();
    EXPECT_EQ(membersOf(team), (std::vector<player*>{b.get()}));
}

// A level script may put a player on a second team: it leaves the first, so neither team keeps
// a pointer to it once it is deleted (the first team's destructor used to read the freed player).
TEST_F(teams, APlayerJoiningAnotherTeamLeavesTheFirstAndJoinsOnce) {
    auto a = make(1), b = make(2);
    auto north = std::make_unique<CTeam>();
    CTeam south;
    north->addPlayer(a.get());
    north->addPlayer(b.get());
    south.addPlayer(a.get());
    // Joining the team it is already on changes nothing: a appears once in the list, not twice.
    south.addPlayer(a.get());
    EXPECT_EQ(membersOf(*north), (std::vector<player*>{b.get()}));
    EXPECT_EQ(membersOf(south), (std::vector<player*>{a.get()}));
    EXPECT_EQ(a->getTeam(), &south);
    a.reset();
    EXPECT_TRUE(membersOf(south).empty());
    // By now a is gone and north holds b alone, so north's destructor has just b's team field to
    // clear.
    north.reset();
    EXPECT_EQ(b->getTeam(), nullptr);
}

TEST_F(teams, NamesAreFoundIgnoringCaseButNeutralNever) {
    CTeamList list;
    CTeam* neutral = list.newTeam();
    neutral->setName("Neutral");
    CTeam* first = list.newTeam();
    first->setName("North");
    CTeam* second = list.newTeam();
    // This name equals the first team's when case is ignored, so "north" matches slots 1 and 2 and
    // the look-up must settle on the lower one.
    second->setName("NORTH");
    // A team without a name stays in the list to show that the look-up passes over a null name,
    // and that searching for "" or null does not match it.
    CTeam* unnamed = list.newTeam();
    (void)unnamed;
    struct Case {
        const char* name;
        CTeam* found;
    } cases[] = {
        {"north", first},     {"North", first},   {"nEUTRAL", nullptr}, {"NEUTRAL", nullptr},
        {"neutral", nullptr}, {"South", nullptr}, {"", nullptr},        {nullptr, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.findTeamByName(c.name), c.found) << (c.name ? c.name : "(null)");
}

TEST_F(teams, NewTeamsAreNumberedBySlotAndTheSlotsGrowByEight) {
    CTeamList list;
    std::vector<CTeam*> made;
    // Eight teams fill the first block of slots; the ninth forces a second block, which makes the
    // capacity 16 while the count is 9.
    for (int i = 0; i < 9; ++i)
        made.push_back(list.newTeam());
    EXPECT_EQ(list.getCount(), 9);
    EXPECT_EQ(list.getCapacity(), 16);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(made[size_t(i)]->getTeamNumber(), i);
    EXPECT_EQ(teamsOf(list), made);
}

TEST_F(teams, DeletedSlotsStayCountedAndAreSkipped) {
    CTeamList list;
    // As the level loader does: appended, then given the level's number and name.
    CTeam* first = new CTeam();
    list.addTeam(first);
    // The number is now 1 although the team sits in slot 0, so a team's number cannot be used to
    // find its slot.
    first->setTeamNumber(1);
    first->setName("One");
    CTeam* second = list.newTeam();
    second->setName("Two");
    EXPECT_EQ(first->getTeamNumber(), 1);
    EXPECT_EQ(list.findTeamByName("one"), first);
    // The team is found by its pointer: slot 0 is emptied, while slot 1, which matches its number,
    // keeps the second team.
    list.deleteTeam(first);
    EXPECT_EQ(list.getSlot(0), nullptr);
    EXPECT_EQ(teamsOf(list), (std::vector<CTeam*>{second}));
    // Deleting the teams empties the slots without lowering the count, so the next team goes into
    // slot 2 and no old slot is used again.
    list.deleteAll();
    EXPECT_EQ(list.getCount(), 2);
    EXPECT_TRUE(teamsOf(list).empty());
    EXPECT_EQ(list.findTeamByName("Two"), nullptr);
    // Unlike the first team, this one has its name before it is added; addTeam then sets its
    // number from the slot it gets.
    CTeam* third = new CTeam();
    third->setName("Two");
    list.addTeam(third);
    EXPECT_EQ(third->getTeamNumber(), 2);
    EXPECT_EQ(list.getSlot(2), third);
    EXPECT_EQ(list.findTeamByName("two"), third);
}

TEST_F(teams, TheListComesBackCompactedWithItsTeamsNumbersAndNames) {
    CTeamList list;
    for (const char* name : {"A", "B", "C", "D"})
        list.newTeam()->setName(name);
    // D loses its name and B is deleted, so the saved form has to carry both a null name and a gap
    // at slot 1.
    list.getSlot(3)->setName(nullptr);
    list.deleteTeam(list.getSlot(1));
    poCArchive out;
    out.openMemory();
    CTeamList* root = &list;
    // The second argument gives the direction: false writes, true reads.
    out.serialize(root, false);
    ASSERT_TRUE(out.close());

    poCArchive in;
    ASSERT_TRUE(in.openMemory(out.getBytes().data(), out.getBytes().size()));
    CTeamList* read = nullptr;
    ASSERT_TRUE(in.serialize(read, true));
    // The claim takes the list over from the archive, and the unique_ptr below then becomes its
    // one owner.
    ASSERT_TRUE(in.claim(read));
    ASSERT_TRUE(in.close()) << in.getError();
    std::unique_ptr<CTeamList> owned(read);
    // The count stays 4 although three teams return. They move up into slots 0 to 2 but keep their
    // numbers 0, 2 and 3, so slot 3 is empty and number and slot differ.
    EXPECT_EQ(read->getCount(), 4);
    EXPECT_EQ(read->getCapacity(), 8);
    const std::vector<CTeam*> back = teamsOf(*read);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_STREQ(back[0]->getName(), "A");
    EXPECT_STREQ(back[1]->getName(), "C");
    EXPECT_EQ(back[2]->getName(), nullptr);
    EXPECT_EQ(back[0]->getTeamNumber(), 0);
    EXPECT_EQ(back[1]->getTeamNumber(), 2);
    EXPECT_EQ(back[2]->getTeamNumber(), 3);
    EXPECT_EQ(read->getSlot(3), nullptr);
}

// Each case breaks one rule: 3 slots counted with room for 2, a capacity below zero, index 1 where
// a count of 1 allows just index 0, and valid indices with no -1 before the data ends.
TEST_F(teams, AForgedListFailsTheArchiveWithoutLeaking) {
    // Capacity, count, then the slot indices up to -1.
    struct Case {
        const char* what;
        std::vector<int32_t> values;
    } cases[] = {
        {"count above capacity", {2, 3, -1}},
        {"negative capacity", {-8, 0, -1}},
        {"more teams than counted", {8, 1, 0, 1, -1}},
        {"no end of the indices", {8, 2, 0, 1}},
    };
    for (const Case& c : cases) {
        poCArchive forged;
        forged.openMemory();
        for (int32_t v : c.values)
            forged.serialize(v, false);
        ASSERT_TRUE(forged.close());
        poCArchive in;
        ASSERT_TRUE(in.openMemory(forged.getBytes().data(), forged.getBytes().size()));
        // A new list for each case is destroyed at the end of the loop body, so its destructor
        // also runs over whatever a failed read left in it.
        CTeamList target;
        target.serialize(in, true);
        EXPECT_TRUE(in.isFailed()) << c.what;
        in.close();
    }
}

} // namespace
