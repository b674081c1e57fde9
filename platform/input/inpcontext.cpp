// The input context over the window stand-in's event pump.
#include "inpcontext.h"

#include "winwindow.h"

// A context is made only when the version matches exactly and the video starts, and the outcome is
// written through result on success and failure alike. The caller owns the context until
// inpReleaseContext().
struct inpContext {
    uint32_t version = 0;
};

inpContext* inpCreateContext(uint32_t version, inpResult* result) {
    inpResult outcome = inpOk;
    // The version is compared first, so a mismatch such as 0x0600 returns without starting the
    // video.
    if (version < kInputVersion)
        outcome = inpOldVersion;
    else if (version > kInputVersion)
        outcome = inpBetaVersion;
    else if (!winInitVideo())
        outcome = inpNoInput;
    if (result)
        *result = outcome;
    if (outcome != inpOk)
        return nullptr;
    inpContext* context = new inpContext;
    context->version = version;
    return context;
}

void inpReleaseContext(inpContext* context) {
    delete context;
}

uint32_t inpContextVersion(const inpContext* context) {
    // Null gives 0, which no context made here can hold.
    return context ? context->version : 0;
}

const char* inpResultText(inpResult result) {
    switch (result) {
    case inpOk:
        return "no error";
    case inpOldVersion:
        return "the program asks for an input version older than this one";
    case inpBetaVersion:
        return "the program asks for an input version newer than this one";
    case inpNoInput:
        return "no input events to be had";
    }
    return "unknown error";
}
