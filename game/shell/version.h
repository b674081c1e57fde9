// The game's version text, shown on the main menu and written into the crash log.
#pragma once

constexpr const char* kVersionText = "v1.11";
