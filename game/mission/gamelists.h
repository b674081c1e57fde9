// The game's lists of scripted actions and conditions: they own every action and condition the
// factories made for the running game, in the order made, and are emptied when a game ends.
// A saved game writes them in order and reads them back through registerGameAction and
// registerGameCondition.
#pragma once

#include "oxlist.h"

class eaCGameAction;
class eaCGameCondition;

// Appends to the lists (which then own the object).
void registerGameAction(eaCGameAction* action);
void registerGameCondition(eaCGameCondition* condition);
// Deletes every object of a list, first to last (null entries skipped), then empties it; the
// item array is kept for the next game.
void deleteAllGameActions();
void deleteAllGameConditions();

const oxCList<eaCGameAction*>& gameActions();
const oxCList<eaCGameCondition*>& gameConditions();
