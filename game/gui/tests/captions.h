// The buttons and texts of a screen whose caption or text is empty, by layout id: a screen shows
// none.
#pragma once

#include "gui/jxcbutton.h"
#include "gui/jxcmenu.h"
#include "gui/jxctext.h"

#include <cstdint>
#include <string>
#include <vector>

namespace jxtest {

inline std::vector<int32_t> emptyCaptions(const jxcMenu& menu) {
    std::vector<int32_t> empty;
    for (int32_t i = 0; i < componantTable::kEntries; ++i) {
        jxComponant* c = menu.componants.get(i);
        const char* text = nullptr;
        if (auto* b = dynamic_cast<jxcButton*>(c))
            text = b->getText();
        else if (auto* t = dynamic_cast<jxcText*>(c))
            text = t->text;
        else
            continue;
        if (!text || std::string(text).empty())
            empty.push_back(c->layout ? c->layout->componantId : -1);
    }
    return empty;
}

} // namespace jxtest
