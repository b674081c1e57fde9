// The hero actions' blocks: a scripted board, alight, landing or take-off of a hero waits in one
// until the world reports it done. The alight blocks are kept in one list, newest first, which a
// unit that reaches the end of a path walks (sob::notifyHeroAlightBlocks, world/sob.h).
// Declared here as far as the world uses it; its code comes with the hero actions.
#pragma once

class eaCHeroAlightBlock;

// The newest alight block; null while there is none.
extern eaCHeroAlightBlock* heroAlightBlockList;
