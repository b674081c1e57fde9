// The grammar text of the event model's tests and of the fuzz target of the event-list reader.
#pragma once

// A vocabulary that uses every rule: two event types; owners with none, one and two
// parameters; conditions and actions over range, string, user-list and arbitrary types.
inline const char* const kTestGrammar = R"(// The tests' vocabulary.
event(WINS,"Win the level",1)
event(LOSE,"Lose the level",2)
owner(ALLP,"All players","all players",0)
owner(PLYR,"Player","player $PNUM$",3)
owner(PAIR,"Two players","players $PNUM$ and $PNUM$",0)
condition(TIME,"Timer","$SECS$ have passed",0)
condition(HASO,"Has objects","player $PNUM$ has $COUN$ $UNIT$",4)
condition(ALWY,"Always","always",0)
action(TEXT,"Show text","show $TEXT$",0)
action(WINL,"Win","the player wins",5)
type(PNUM,"Player number","1",0)
range(PNUM,1,8,1,1,8,"","",0)
type(SECS,"Seconds","10 s",0)
range(SECS,10,600,10,0,3600,""," s",0)
type(COUN,"Count","1",0)
range(COUN,1,10,3,0,100,"","",0)
type(UNIT,"Unit","Tank",0)
userlist(UNIT,ULST,0)
string(UNIT,"Tank",0)
string(UNIT,"Robot",6)
type(TEXT,"Text","hello",0)
arbitrary(TEXT)
)";
