// Keywords of the sound tuning file "sfx.oxs". A keyword's id is the position of its line
// among the keyword lines below, counted from 0; the value after the name is not read and is
// kept equal to it. The ids are fixed: never remove, insert or reorder a line.
#define Version 2
#define qsfxID_SOUNDS 0
#define qsfxID_SOUND 1
#define qsfxID_FILE 2
#define qsfxID_VOLUME 3
#define qsfxID_MAXDISTANCE 4
#define qsfxID_MINDISTANCE 5
#define qsfxID_QUICKKEY 6
#define qsfxID_LISTENER 7
#define qsfxID_HORIZONTALSCALE 8
#define qsfxID_VERTICALSCALE 9
#define qsfxID_DOPPLERFACTOR 10
#define qsfxID_ROLLOFFFACTOR 11
#define qsfxID_DISTANCEFACTOR 12
