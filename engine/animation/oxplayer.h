// oxCPlayer: a controller node that moves and turns its first child by the keys the host says
// are held, frame by frame, and switches a morph child between its idle and walk sequences. It
// reads no input device itself.
#pragma once

#include "oxanimator.h"
#include "oxnode.h"

#include <cstdint>

class oxCMorph;

enum oxPlayerMovementMode : int32_t {
    OX_PLAYER_GROUND = 0, // forward and side stay horizontal, up is the world's
    OX_PLAYER_FREE = 1    // along the child's own axes
};

// Addresses of the seven parameters; only the move and turn speeds drive the movement.
enum oxPlayerParam : int32_t {
    OX_PLAYER_MOVE_SPEED = 0, // units per second
    OX_PLAYER_PARAM_1 = 1,
    OX_PLAYER_TURN_SPEED = 2, // degrees per second
    OX_PLAYER_PARAM_3 = 3,
    OX_PLAYER_PARAM_4 = 4,
    OX_PLAYER_PARAM_5 = 5,
    OX_PLAYER_PARAM_6 = 6
};

enum oxPlayerKey : uint32_t {
    OX_PLAYER_TURN_LEFT = 0x1,
    OX_PLAYER_TURN_RIGHT = 0x2,
    OX_PLAYER_FORWARD = 0x4,
    OX_PLAYER_BACKWARD = 0x8,
    OX_PLAYER_SIDE_MINUS = 0x10,
    OX_PLAYER_SIDE_PLUS = 0x20,
    OX_PLAYER_UP = 0x40,
    OX_PLAYER_DOWN = 0x80,
    OX_PLAYER_PITCH_PLUS = 0x100,
    OX_PLAYER_PITCH_MINUS = 0x200,
    OX_PLAYER_ROLL_PLUS = 0x400,
    OX_PLAYER_ROLL_MINUS = 0x800
};

class oxCPlayer : public oxCNode, public oxCAnimator {
  public:
    static constexpr int kNumParams = 7;
    static constexpr int kNumSequenceDefinitions = 4;
    // The sequences of a morph child: standing and walking.
    static constexpr int kIdleSequence = 0;
    static constexpr int kWalkSequence = 1;

    oxCPlayer();
    // Node and animator parts and every field; no tree links.
    oxCPlayer(const oxCPlayer& other);
    // Nodes are never assigned (oxCNode).
    oxCPlayer& operator=(const oxCPlayer&) = delete;
    // Deletes the children.
    ~oxCPlayer() override;

    // The player block after its keyword.
    bool readScript(oxCScript* script) override;
    // "player", its block, then the children.
    bool writeScript(oxCScript* script) override;
    oxNodeType getNodeType() override { return OX_NODE_TYPE_PLAYER; }
    bool isAnimated() override { return true; }
    const char* getTypeString() override { return "player"; }
    void render(oxCRenderContext* ctx) override;
    // Moves and turns the first child by the held keys over the clock's last step.
    void update() override;

    // 0 for a parameter outside 0..6, whose setting is ignored.
    void setParam(oxPlayerParam param, float value);
    float getParam(oxPlayerParam param) const;
    void setMovementMode(oxPlayerMovementMode mode) { movement_mode = mode; }
    oxPlayerMovementMode getMovementMode() const { return movement_mode; }
    void setKeyStates(uint32_t keys) { key_states = keys; }
    uint32_t getKeyStates() const { return key_states; }
    float getCurrentSpeed() const { return current_speed; }
    float getCurrentTurnSpeed() const { return current_turn_speed; }
    // Kept for the host; ignored (0) outside 0..3.
    void setSequenceDefinition(int index, int sequence);
    int getSequenceDefinition(int index) const;
    // Makes a morph child play the sequence looping forward, or backward when not forward,
    // unless it does so already.
    void setSequence(int sequence, bool forward);

  private:
    // The first child when it is a morph, else null.
    oxCMorph* morphChild() const;

    oxPlayerMovementMode movement_mode = OX_PLAYER_GROUND;
    float params[kNumParams] = {1.0f, 1.0f, 90.0f, 90.0f, 2.0f, 2.0f, 4.0f};
    uint32_t key_states = 0;
    float current_speed = 0.0f;
    float current_turn_speed = 0.0f;
    int32_t sequence_definitions[kNumSequenceDefinitions] = {0, 0, 0, 0};
};
