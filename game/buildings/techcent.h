// techCentre: the tech centre. It grants its owner eight one-time technologies, one research at
// a time, paid like manufacture, and holds two passengers.
#pragma once

#include "world/cargobuilding.h"

#include <cstdint>

class techCentre : public cargoBuilding {
  public:
    static constexpr int32_t kType = 37;

    // For the archive only.
    techCentre() = default;
    techCentre(const objpos& at, player* newOwner);

    // The current research after the cargo part; one outside 169..181 fails the load.
    void serialize(poCArchive& archive, bool loading) override;
    int update() override;
    // As the research facility's: ORDER_STOP ends the research, ORDER_RESEARCH starts one when
    // none runs.
    int executeOrder() override;
    // The finished research's order leaving the queue grants its technology; a cancelled one
    // grants nothing.
    void orderRemoved(orderPacket* order) override;
    // Kind 1 asks for the technology of the panel code, any other kind cancels it; codes of no
    // technology are the holder's.
    void panelOrder(int kind, int code, int arg, bool alt, int index) override;
    int32_t getResearchType() override { return currentResearch; }
    int getResearchCost() override;
    void cancelResearch() override;
    int getCentreSlot() override { return 5; }

    // GS_MANUFACTURE: one step of the paid research.
    int researchStep();

    int32_t currentResearch = 169;

    static constexpr int kStateCount = 5;
    static const stateHandler kStates[kStateCount];

  private:
    // The research completed in this update, until its order has left the queue.
    int32_t completedResearch = 169;
};
