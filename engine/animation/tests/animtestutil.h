// Helpers shared by the animation tests: a private working folder per test, and a known state
// of the class-wide animation clock before and after each test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace oxanimtest {

std::string readFile(const std::filesystem::path& p);
void writeFile(const std::filesystem::path& p, const std::string& text);

// Runs each test in a fresh folder below the test process's user folder, with the clock reset
// to 0, no animator callback and the staged keyword header on the search path.
class AnimTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::filesystem::path dir_;
    std::filesystem::path oldCwd_;
};

} // namespace oxanimtest
