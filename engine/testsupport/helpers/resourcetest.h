// The fixture of the resource tests (textures, materials, meshes, keyframe lists, the scene's
// registries): a private working folder, the engine symbol header on the search path, and the
// recording render context opened as the active context through the test driver. Plus helpers
// that read one resource block from a script text and write one resource to a file.
#pragma once

#include "activecontext.h"
#include "oxkeywords.h"
#include "oxscene.h"
#include "oxscript.h"
#include "recordingcontext.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace oxtest {

class ResourceTest : public TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        oxCFile::addPath((std::string(JX_STAGE_DIR) + "/Symbols").c_str());
        messages().clear();
        active = std::make_unique<ActiveContext>();
        ASSERT_NE(active->get(), nullptr) << "the test driver module did not load";
        rc = active->get();
        rc->log().clear();
    }
    void TearDown() override {
        // Engine objects made by a test are gone by now; the driver goes last.
        if (rc) {
            EXPECT_TRUE(rc->log().problems().empty()) << rc->log().problems().front();
        }
        active.reset();
        TempDirTest::TearDown();
    }

    static std::vector<std::string>& messages() {
        static std::vector<std::string> list;
        return list;
    }

    // Reads the block in text (which begins at its opening parenthesis) with read(script);
    // error receives the script's last error.
    template <class Read>
    static bool readText(const std::string& text, Read read, oxCScene* scene = nullptr,
                         oxScriptErrorLevel level = oxSCRIPTLEVEL_ALL,
                         oxScriptError* error = nullptr) {
        writeBytes("block.oxs", text);
        if (!oxLoadKeywords())
            return false;
        oxCScript s;
        if (!s.openRead("block.oxs", true))
            return false;
        s.setUserPtr(scene);
        s.setErrorLevel(level);
        s.setMessageCallback([](const char* m) { messages().push_back(m); });
        const bool ok = read(&s);
        if (error)
            *error = s.getError();
        return ok;
    }

    // Writes with write(script) to the file, then reads it back: the keyword must be the one
    // given, then read(script) reads the block.
    template <class Write, class Read>
    static bool roundTrip(const char* file, bool binary, int keyword, Write write, Read read,
                          oxCScene* scene = nullptr) {
        if (!oxLoadKeywords())
            return false;
        {
            oxCScript s;
            if (!s.openWrite(file, binary) || !write(&s))
                return false;
        }
        if (!oxLoadKeywords())
            return false;
        oxCScript s;
        if (!s.openRead(file, true))
            return false;
        s.setUserPtr(scene);
        if (s.readTokenType() != oxTOKEN_SYMBOL || s.readSymbol() != keyword)
            return false;
        return read(&s);
    }

    std::unique_ptr<ActiveContext> active;
    RecordingContext* rc = nullptr;
};

} // namespace oxtest
