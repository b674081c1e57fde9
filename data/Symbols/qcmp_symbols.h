// Keywords of the campaign profiles ("<name>.qcm"). A keyword's id is the position of its line
// among the keyword lines below, counted from 0; the value after the name is not read and is
// kept equal to it. The ids are fixed: never remove, insert or reorder a line. Names are letters
// only after the prefix. Ids 4, 8, 15, 16 and 17 carry nothing yet;
// 29 to 31 are the credits file's ("credits.dat").
#define Version 10
#define qcmpID_PROFILE 0
#define qcmpID_NAME 1
#define qcmpID_PROGRESS 2
#define qcmpID_MISSIONS 3
#define qcmpID_SPAREFOUR 4
#define qcmpID_PANELS 5
#define qcmpID_PANEL 6
#define qcmpID_KEY 7
#define qcmpID_SPAREEIGHT 8
#define qcmpID_POSITION 9
#define qcmpID_SIZE 10
#define qcmpID_MINIMISEDPOSITION 11
#define qcmpID_MINIMISED 12
#define qcmpID_TITLEBUTTON 13
#define qcmpID_MINIMAP 14
#define qcmpID_SPAREFIFTEEN 15
#define qcmpID_SPARESIXTEEN 16
#define qcmpID_SPARESEVENTEEN 17
#define qcmpID_MESSAGELOG 18
#define qcmpID_STATE 19
#define qcmpID_LEADERCAMERA 20
#define qcmpID_CURRENTLEVEL 21
#define qcmpID_LEVEL 22
#define qcmpID_PANELCOLOUR 23
#define qcmpID_TEXTCOLOUR 24
#define qcmpID_DIFFICULTY 25
#define qcmpID_EASY 26
#define qcmpID_NORMAL 27
#define qcmpID_HARD 28
#define qcmpID_CREDITS 29
#define qcmpID_LINE 30
#define qcmpID_PICTURE 31
#define qcmpID_DESELECT 32
