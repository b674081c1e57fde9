// Profiling hooks: the static table of profiled sections with their per-frame statistics, and
// the start and stop markers written to the debugger output. Nothing in the system adds to the
// statistics; the display that prints them through the render context lives with the render
// context.
#pragma once

#include <cstdint>

struct oxProfileSection {
    char name[32];
    char text[32];
    int next;
};

struct oxProfileStats {
    uint64_t ticks = 0;
    int32_t counter[2] = {0, 0};
    int32_t lastCounter[2] = {0, 0};
    float percent = 0.0f;
};

inline constexpr int oxPROFILE_SECTIONS = 9;

// The sections in their fixed order ("null", "sceneRender", ... "ctRTtest8").
extern oxProfileSection oxProfileSections[oxPROFILE_SECTIONS];
extern oxProfileStats oxProfileData[oxPROFILE_SECTIONS];
extern uint64_t oxProfileFrameStart;

// Writes "Profile starting..." to the debugger output 30 times.
void oxProfileStart();
// Writes "Profile stopping..." to the debugger output 30 times.
void oxProfileEnd();
