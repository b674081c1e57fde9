// oxCNameVersions: which numeric versions of each name base are held (tank1, tank2, ... under
// "tank"), so that the lowest free version from a given one is found without trying each held
// one in turn: shots and effects copy a few models over and over, and an upward search through
// the live copies' names cost a frame time in the square of the copies.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

class oxCName;

class oxCNameVersions {
  public:
    // A name entered, or left, a table of names: its version is counted under its base. A name
    // without a version, or whose digits were cut to the largest version, is not counted (its
    // text is not the base followed by the version's digits).
    void hold(const oxCName& name);
    void release(const oxCName& name);
    void clear() { bases.clear(); }

    // The lowest version at or above `from` (at least 1) that no held name of the base has;
    // above INT32_MAX when every version from there up is held.
    int64_t lowestFree(std::string_view base, int32_t from) const;

  private:
    struct Held {
        std::unordered_map<int32_t, int32_t> entries; // version -> names holding it
        std::map<int32_t, int32_t> runs;              // first -> last of each run of held ones
    };
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    // The base and version a name counts under; false for a name not counted.
    static bool countedAs(const oxCName& name, std::string_view& base, int32_t& version);

    std::unordered_map<std::string, Held, TextHash, std::equal_to<>> bases;
};
