// Fixture of the kernel stand-in's tests: a game root and a user folder of the test's own below
// /tmp, with the working folder <root>/bin as programs have it, and no registered paths.
#pragma once

#include "syspath.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

class SysFiles : public testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/jxsys.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        base_ = tmpl;
        root_ = base_ / "root";
        home_ = base_ / "home";
        std::filesystem::create_directories(root_ / "bin");
        oldCwd_ = std::filesystem::current_path();
        setenv("JX_ROOT", root_.c_str(), 1);
        setenv("JX_HOME", home_.c_str(), 1);
        std::filesystem::current_path(root_ / "bin");
        sys::clearWritable();
    }
    void TearDown() override {
        sys::clearWritable();
        std::filesystem::current_path(oldCwd_);
        std::error_code ec;
        std::filesystem::remove_all(base_, ec);
    }
    std::filesystem::path base_, root_, home_, oldCwd_;
};
