// ObjectMap: the uniform grid of per-category object lists of a level. Declared here as far as
// the shell uses it; its code comes with the world objects.
#pragma once

class ObjectMap {
  public:
    explicit ObjectMap(int cellsPerSide);
    ~ObjectMap();
};

// The game's object map; null while there is none.
extern ObjectMap* theObjectMap;
