// The loading bar read back from the recording context.
#include "tests/support/loadingbar.h"

#include "shell/gateway.h"

#include <cstdio>
#include <string>

#include "oxlockstep.h"

namespace jxtest {

LoadingBarWatch::LoadingBarWatch() : before(renderContext) {
    watched = dynamic_cast<oxtest::RecordingContext*>(renderContext);
    if (!watched) {
        own = std::make_unique<oxtest::RecordingContext>();
        watched = own.get();
        renderContext = watched;
    }
    from = watched->log().size();
}

LoadingBarWatch::~LoadingBarWatch() {
    renderContext = before;
}

std::vector<int> LoadingBarWatch::lengths() const {
    // Each redraw draws the grey bar and then the progress over it, both at (220, 427), 4 high.
    std::vector<int> out;
    bool grey = true;
    const auto& calls = watched->log().calls();
    for (size_t i = from; i < calls.size(); ++i) {
        if (calls[i].op != "drawRectangle")
            continue;
        int x = 0, y = 0, width = 0, height = 0, filled = 0;
        if (std::sscanf(calls[i].args.c_str(), "%d,%d,%d,%d,%d", &x, &y, &width, &height,
                        &filled) != 5 ||
            x != 220 || y != 427 || height != 4)
            continue;
        if (!grey)
            out.push_back(width);
        grey = !grey;
    }
    return out;
}

} // namespace jxtest
