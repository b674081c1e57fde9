// oxCPlayer: key-driven movement of the first child, its morph's walk and idle sequences, and
// the player block of the scripts.
#include "oxplayer.h"

#include "oxkeywords.h"
#include "oxmorph.h"
#include "oxnodeblock.h"
#include "oxscriptblock.h"

#include "oxlockstep.h"

namespace {

// The parameters' keywords, in parameter order.
const int kParamKeywords[oxCPlayer::kNumParams] = {oxID_MOVESPEED,  oxID_PARAMONE,  oxID_TURNSPEED,
                                                   oxID_PARAMTHREE, oxID_PARAMFOUR, oxID_PARAMFIVE,
                                                   oxID_PARAMSIX};

} // namespace

oxCPlayer::oxCPlayer() = default;

// The held keys are copied along with the mode and speeds, so a copy made while a key is down
// moves its own first child at its next update.
oxCPlayer::oxCPlayer(const oxCPlayer& other)
    : oxCNode(other), oxCAnimator(other), movement_mode(other.movement_mode),
      key_states(other.key_states), current_speed(other.current_speed),
      current_turn_speed(other.current_turn_speed) {
    for (int i = 0; i < kNumParams; ++i)
        params[i] = other.params[i];
    for (int i = 0; i < kNumSequenceDefinitions; ++i)
        sequence_definitions[i] = other.sequence_definitions[i];
}

oxCPlayer::~oxCPlayer() {
    deleteChildren();
}

// An enum value can hold a number outside the parameters, so the range is checked here and such a
// value changes nothing.
void oxCPlayer::setParam(oxPlayerParam param, float value) {
    if (param >= 0 && param < kNumParams)
        params[param] = value;
}

float oxCPlayer::getParam(oxPlayerParam param) const {
    return param >= 0 && param < kNumParams ? params[param] : 0.0f;
}

void oxCPlayer::setSequenceDefinition(int index, int sequence) {
    if (index >= 0 && index < kNumSequenceDefinitions)
        sequence_definitions[index] = sequence;
}

// The 0 for an index out of range looks the same as a stored 0, so callers must know the index is
// valid.
int oxCPlayer::getSequenceDefinition(int index) const {
    return index >= 0 && index < kNumSequenceDefinitions ? sequence_definitions[index] : 0;
}

// Only the first child counts; a morph further down the list is not found. The node type is tested
// before the cast because static_cast checks nothing itself.
oxCMorph* oxCPlayer::morphChild() const {
    if (!first_child || first_child->getNodeType() != OX_NODE_TYPE_MORPH)
        return nullptr;
    return static_cast<oxCMorph*>(first_child);
}

// Called on each update while a key is held, so a morph that already plays this sequence in this
// direction is left alone instead of being set again.
void oxCPlayer::setSequence(int sequence, bool forward) {
    oxCMorph* morph = morphChild();
    if (!morph)
        return;
    const oxAnimatorMode wanted = forward ? oxANIMATOR_LOOPFORWARD : oxANIMATOR_LOOPBACKWARD;
    if (morph->getCurrentSequence() == sequence && morph->getMode() == wanted)
        return;
    // The sequence comes first and the backward mode after it; the forward case sets no mode of
    // its own and relies on setCurrentSequence for it.
    morph->setCurrentSequence(sequence);
    if (!forward)
        morph->setMode(oxANIMATOR_LOOPBACKWARD);
}

void oxCPlayer::update() {
    oxCNode* child = first_child;
    if (child) {
        // Taken from the parameters on each update, so a changed speed counts from the next one.
        // With a move speed of 10 and a delta time of 0.02, step is 0.2.
        current_speed = params[OX_PLAYER_MOVE_SPEED];
        current_turn_speed = params[OX_PLAYER_TURN_SPEED];
        const float dt = oxCAnimator::getDeltaTime();
        const float step = current_speed * dt;
        const float turn = current_turn_speed * dt;
        if (key_states != 0) {
            const oxCMatrix4d& m = child->getGlobalMatrix();
            // Transforming the origin and subtracting it strips the translation from the axes: an
            // unrotated child at (5, 0, 0) maps (0, 0, 1) to (5, 0, 1), which leaves (0, 0, 1).
            // The axes are not normalized, so a scale in the matrix scales the step too. They are
            // copied before the keys are handled, so all moves of this update use the same
            // directions.
            const oxCVector3d origin = m * oxCVector3d(0.0f, 0.0f, 0.0f);
            oxCVector3d forward = m * oxCVector3d(0.0f, 0.0f, 1.0f) - origin;
            oxCVector3d side = m * oxCVector3d(1.0f, 0.0f, 0.0f) - origin;
            oxCVector3d up = m * oxCVector3d(0.0f, 1.0f, 0.0f) - origin;
            if (movement_mode == OX_PLAYER_GROUND) {
                // Flattened without being normalized again: a forward axis pitched by 60 degrees
                // keeps a length of 0.5, so a step of 4 covers 2 on the ground. Up becomes the
                // plain Y axis, so the up and down keys still work in this mode.
                forward.y = 0.0f;
                side.y = 0.0f;
                up = oxCVector3d(0.0f, 1.0f, 0.0f);
            }
            const uint32_t k = key_states;
            // Each key is tested by itself, so keys combine: forward and sideways with a step of 1
            // each move about 1.41 along the diagonal, while opposite keys cancel out.
            if (k & OX_PLAYER_FORWARD) {
                child->setTranslation(forward * step, OX_TRANSFORM_ADD);
                setSequence(kWalkSequence, true);
            }
            if (k & OX_PLAYER_BACKWARD) {
                child->setTranslation(forward * -step, OX_TRANSFORM_ADD);
                setSequence(kWalkSequence, false);
            }
            if (k & OX_PLAYER_TURN_LEFT)
                child->setRotation(OX_AXIS_Y, -turn, OX_TRANSFORM_ADD);
            if (k & OX_PLAYER_TURN_RIGHT)
                child->setRotation(OX_AXIS_Y, turn, OX_TRANSFORM_ADD);
            if (k & OX_PLAYER_UP)
                child->setTranslation(up * step, OX_TRANSFORM_ADD);
            if (k & OX_PLAYER_DOWN)
                child->setTranslation(up * -step, OX_TRANSFORM_ADD);
            if (k & OX_PLAYER_SIDE_PLUS)
                child->setTranslation(side * step, OX_TRANSFORM_ADD);
            if (k & OX_PLAYER_SIDE_MINUS)
                child->setTranslation(side * -step, OX_TRANSFORM_ADD);
            if (k & OX_PLAYER_PITCH_PLUS)
                child->setRotation(OX_AXIS_X, turn, OX_TRANSFORM_ADD);
            if (k & OX_PLAYER_PITCH_MINUS)
                child->setRotation(OX_AXIS_X, -turn, OX_TRANSFORM_ADD);
            if (k & OX_PLAYER_ROLL_PLUS)
                child->setRotation(OX_AXIS_Z, turn, OX_TRANSFORM_ADD);
            if (k & OX_PLAYER_ROLL_MINUS)
                child->setRotation(OX_AXIS_Z, -turn, OX_TRANSFORM_ADD);
            // Turning, rising or sidestepping alone plays the idle sequence. With no key held this
            // is not reached and the sequence stays as it is.
            if (!(k & (OX_PLAYER_FORWARD | OX_PLAYER_BACKWARD)))
                setSequence(kIdleSequence, true);
        }
    }
    // Runs after the move, so the children update from their new place, and also when no key is
    // held.
    updateChildren();
}

void oxCPlayer::render(oxCRenderContext* ctx) {
    if (!beginRender(ctx))
        return;
    renderChildren(ctx);
}

// ---- script -------------------------------------------------------------------------------------

bool oxCPlayer::readScript(oxCScript* s) {
    // The player is passed twice, as the node and as the animator; the callback handles the
    // player's own keywords.
    return oxblock::readNodeBlock(s, *this, this, [&](int keyword) {
        int symbol = 0;
        float value = 0.0f;
        switch (keyword) {
        case oxID_MODE:
            if (!oxblock::readSymbolValue(s, symbol))
                return oxblock::Entry::failed;
            if (symbol == oxID_GROUND)
                movement_mode = OX_PLAYER_GROUND;
            else if (symbol == oxID_FREEMOVEMENT)
                movement_mode = OX_PLAYER_FREE;
            else if (s->setError(oxSCRIPTERROR_VALUE))
                return oxblock::Entry::failed;
            break;
        default: {
            int param = 0;
            // The table index is the parameter index: oxID_TURNSPEED stands third, so its value
            // goes to params[2]. A keyword not in the table is reported as unknown before any
            // value is read.
            while (param < kNumParams && kParamKeywords[param] != keyword)
                ++param;
            if (param == kNumParams)
                return oxblock::Entry::unknown;
            if (!oxblock::readFloat(s, value))
                return oxblock::Entry::failed;
            params[param] = value;
            break;
        }
        }
        return oxblock::Entry::read;
    });
}

// Held keys and current speeds are not written; update takes the speeds from the parameters again.
bool oxCPlayer::writeScript(oxCScript* s) {
    bool ok = s->writeSymbol(oxID_PLAYER) && s->writeBegin();
    ok = ok && oxCNode::writeScript(s);
    ok = ok && oxCAnimator::writeScript(s);
    ok = ok && s->writeSymbolWithSymbol(
                   oxID_MODE, movement_mode == OX_PLAYER_FREE ? oxID_FREEMOVEMENT : oxID_GROUND);
    for (int i = 0; i < kNumParams; ++i)
        ok = ok && s->writeSymbolWithFloat(kParamKeywords[i], params[i], 10);
    // writeEnd stands before ok, so the block is closed even after a failed write, and the
    // children are likewise still written. The earlier failure is kept in the result.
    ok = s->writeEnd() && ok;
    return writeChildren(s) && ok;
}
