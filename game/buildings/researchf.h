// researchf: the research facility. It raises its owner's upgrade levels (unit armour,
// weapons, unit speed, building armour; each up to 3) one research at a time, paid like
// manufacture; the order messages ask it which research may be queued.
#pragma once

#include "world/building.h"

#include <cstdint>

class researchf : public building {
  public:
    static constexpr int32_t kType = 47;
    // The research numbers follow the object types: none, the tech centre's eight
    // technologies, then the facility's four levels.
    static constexpr int32_t kNoResearch = 169;
    static constexpr int32_t kFirstTechnology = 170;
    static constexpr int32_t kLastTechnology = 177;
    static constexpr int32_t kUnitArmour = 178;
    static constexpr int32_t kWeapons = 179;
    static constexpr int32_t kUnitSpeed = 180;
    static constexpr int32_t kBuildingArmour = 181;
    static constexpr int32_t kLastResearch = 181;
    static constexpr int kMaxLevel = 3;
    static constexpr int kCostEntries = 15;

    // For the archive only.
    researchf() = default;
    researchf(const objpos& at, player* newOwner);

    // The cost table once per archive (with the first facility written), then the current
    // research; a research outside 169..181 or a negative cost fails the load.
    void serialize(poCArchive& archive, bool loading) override;
    int update() override;
    // ORDER_STOP ends the research before the building's own stop; ORDER_RESEARCH starts one
    // when none runs (otherwise it waits); other orders are the building's.
    int executeOrder() override;
    // Kind 1 asks for the research of the panel code, any other kind cancels one.
    void panelOrder(int kind, int code, int arg, bool alt, int index) override;
    int32_t getResearchType() override { return currentResearch; }
    // The current research's cost: the work the research timer pays for.
    int getResearchCost() override { return costOf(currentResearch); }
    void cancelResearch() override;
    int getCentreSlot() override { return 4; }

    // Whether the order messages may queue the research at the building: a tech centre takes
    // its eight technologies, a research facility not under construction a level below 3 with
    // its queued orders of that type counted; anything else nothing.
    static bool canQueueResearch(commandObj* facility, int32_t researchType);
    // The cost of the research (0 outside 169..183).
    static int32_t costOf(int32_t researchType);
    // The research numbers a saved research may hold.
    static bool isResearchOrNone(int32_t researchType) {
        return researchType >= kNoResearch && researchType <= kLastResearch;
    }
    // The panel code of the research's button, and back (0 / 169 for none).
    static int32_t researchOfCode(int32_t code);
    static int32_t codeOfResearch(int32_t research);
    // The owner's research level line that a facility research raises; -1 for any other.
    static int levelLineOf(int32_t research);
    // The costs back to their starting values (game start).
    static void resetCosts();

    // GS_MANUFACTURE: one step of the paid research; its end raises the levels.
    int researchStep();
    // The finished research's levels on the owner and its stored objects.
    void applyResearch();

    int32_t currentResearch = kNoResearch;

    // Credits of each research 169..183, saved with the first facility of an archive.
    static int32_t researchCost[kCostEntries];

    static constexpr int kStateCount = 4;
    static const stateHandler kStates[kStateCount];

  private:
    void requestResearch(int32_t research);
    void cancelQueuedResearch(int32_t research);
};
