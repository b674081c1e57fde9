// oxDX8LiveObjects: the objects of one kind (device textures, materials, images) that exist
// right now, so that a family's destroy can tell an object the driver still owns from a pointer
// to one it deleted already (a mode change or close deletes objects the engine may still name).
#pragma once

#include <set>

class oxDX8LiveObjects {
  public:
    void add(const void* object) { objects.insert(object); }
    void remove(const void* object) { objects.erase(object); }
    bool contains(const void* object) const { return object && objects.count(object) != 0; }

  private:
    std::set<const void*> objects;
};
