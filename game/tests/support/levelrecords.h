// Level list records for tests: made as the level list makes them and handed to the game root,
// which deletes them at the next reset.
#pragma once

class levelData;

namespace jxtest {

// Appends a prepared record of that level file to the game root's level list.
levelData& addLevel(const char* fileName);

} // namespace jxtest
