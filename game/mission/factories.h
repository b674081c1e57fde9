// The event system's two factories: each reads the four-character ident of a scripted condition
// or action and its parameter texts from the event model, makes the game's object of that ident
// with its parameters decoded (eventaction's rules), files it in the game's list
// (mission/gamelists.h) and returns it; null for an ident the game does not know. Declared here
// for the host, which hands them to the event system; their code comes with the mission
// conditions and actions.
#pragma once

class eaCAction;
class eaCCondition;
class eaCGameAction;
class eaCGameCondition;

eaCGameCondition* createGameCondition(eaCCondition* condition);
eaCGameAction* createGameAction(eaCAction* action);
