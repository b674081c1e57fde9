// Keywords of the saved-game information files ("<save name>.snf" beside "<save name>.sjx"). A
// keyword's id is the position of its line among the keyword lines below, counted from 0; the
// value after the name is not read and is kept equal to it. The ids are fixed: never remove,
// insert or reorder a line. Id 5 carries nothing; id 10 is read and its value ignored.
#define Version 5
#define qsnfID_SAVEGAME 0
#define qsnfID_NAME 1
#define qsnfID_DESCRIPTION 2
#define qsnfID_LEVEL 3
#define qsnfID_SLOT 4
#define qsnfID_SPARE 5
#define qsnfID_TITLE 6
#define qsnfID_TIME 7
#define qsnfID_KIND 8
#define qsnfID_EXTRA 9
#define qsnfID_MARK 10
