// Keywords of the high-score table "hiscores.qed". A keyword's id is the position of its line
// among the keyword lines below, counted from 0; the value after the name is not read and is
// kept equal to it. The ids are fixed: never remove, insert or reorder a line.
#define Version 1
#define qhscID_TABLE 0
#define qhscID_ENTRY 1
#define qhscID_LEVEL 2
#define qhscID_TEXT 3
#define qhscID_SCORE 4
#define qhscID_STAT 5
#define qhscID_NAME 6
