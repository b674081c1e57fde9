// shield: the energy shield around a command object. While up it stops enemy shots crossing its
// surface and drains; while down it is hidden and recharges towards full strength.
#pragma once

#include "poPersistence.h"
#include "shell/timers.h"

#include <cstdint>

class commandObj;
class oxCNode;
class oxCVector3d;

class shield : public poCPersistence {
  public:
    // From empty to full while down, and from full to empty while up, in milliseconds.
    static constexpr int32_t kRechargeTime = 180000;
    static constexpr int32_t kDrainTime = 30000;
    // The engine's model of the shield, and the mark of the node shots collide with.
    static constexpr int kModelSlot = 230;
    static constexpr uint32_t kTargetMask = 0x10000;

    // A new shield is down and recharges from nothing; size -1 is three times the radius of the
    // object's collision bounds, taken when the model is made.
    shield(float size, float maximum, commandObj* object);
    // For loading only.
    shield();
    ~shield() override;
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }
    // Makes the model under the object's node (none without a node): hidden until the shield is
    // up, every node naming the object, so that contacts resolve to it.
    void makeModel(oxCNode* node);
    // One frame: recharging while down, draining while up; an empty shield that is up is
    // deleted by its object (nothing of it may be touched after that).
    void update();
    // The object's position offered each frame; the model rides on the object's node.
    void follow(const oxCVector3d&) {}
    void setActive(bool up);
    // The model's position, the origin without a model.
    oxCVector3d getPosition();
    // The node shots meet: the first child of the first child of the first child of the model.
    oxCNode* getInnermostNode() const;

    float size = 0.0f;
    float strength = 0.0f;
    float maximum = 0.0f;
    // 1 while the shield is up.
    uint8_t active = 0;
    tiCCountdownTimer rechargeTimer;
    int32_t remaining = 0;
    uint8_t recharging = 0;
    commandObj* object = nullptr;
    oxCNode* model = nullptr;

  private:
    void releaseModel();
};
