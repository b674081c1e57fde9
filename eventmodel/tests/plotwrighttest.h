// Test support of the event model: files in the test's own user folder, a host whose user
// lists the tests fill, a front object read from a grammar text, and event lists loaded from
// and saved to level scripts over the fixture symbol header.
#pragma once

#include "eaPlotwright.h"
#include "oxscript.h"
#include "poArchive.h"
#include "syspath.h"
#include "testgrammar.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

// A file of the given bytes in the user folder; its path.
inline std::string writeUserFile(const std::string& name, const std::string& bytes) {
    const std::string path = (std::filesystem::path(sys::userFolder()) / name).string();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The code of up to four characters, first character in the lowest byte, missing ones zero.
inline unsigned int code(const char* text) {
    unsigned int c = 0;
    for (int i = 0; i < 4 && text[i]; ++i)
        c |= unsigned(static_cast<unsigned char>(text[i])) << (8 * i);
    return c;
}

// The host's user lists, by list identifier; cleared by every test that uses them.
struct TestHost {
    static inline std::map<unsigned int, std::vector<std::string>> lists;
    static inline int calls = 0;
    static unsigned int length(unsigned int list) {
        ++calls;
        auto it = lists.find(list);
        return it == lists.end() ? 0 : unsigned(it->second.size());
    }
    static char* item(unsigned int list, unsigned int index) {
        ++calls;
        auto it = lists.find(list);
        if (it == lists.end() || index >= it->second.size())
            return nullptr;
        return it->second[index].data();
    }
};

// A front object read from a grammar text with the test host's callbacks.
inline bool initFront(eaCPlotwright& front, const std::string& grammar,
                      const std::string& name = "grammar.txt") {
    return front.init(writeUserFile(name, grammar).c_str(), TestHost::length, TestHost::item);
}

inline bool loadFixtureSymbols() {
    return oxCScript::loadSymbols((std::string(JX_TEST_DATA_DIR) + "/qedt_sym.h").c_str(), "qeID_",
                                  21);
}

// Loads an event list from a script file as a level loader does: takes the event-list
// symbol, then the front object reads the rest. True on failure.
inline bool loadEventScript(eaCPlotwright& front, const std::string& path) {
    oxCScript script;
    if (!loadFixtureSymbols() || !script.openRead(path.c_str(), true))
        return true;
    if (script.readTokenType() != oxTOKEN_SYMBOL || script.readSymbol() != 17)
        return true;
    return front.load(&script);
}

inline bool loadEventText(eaCPlotwright& front, const std::string& text) {
    return loadEventScript(front, writeUserFile("events.oxs", text));
}

// Saves the front object's event list into a script file of the given form. True on failure.
inline bool saveEventScript(eaCPlotwright& front, const std::string& path, bool binary) {
    oxCScript script;
    if (!loadFixtureSymbols() || !script.openWrite(path.c_str(), binary))
        return true;
    const bool failed = front.save(&script);
    script.close();
    return failed;
}

// An object graph written to an archive in memory, and read back: the root, or null (the
// archive's fault in error).
template <class T> std::vector<unsigned char> writeArchive(T* root) {
    poCArchive ar;
    ar.openMemory();
    ar.serialize(root, false);
    EXPECT_TRUE(ar.close()) << ar.getError();
    return ar.getBytes();
}

template <class T>
T* readArchive(const std::vector<unsigned char>& bytes, std::string* error = nullptr) {
    poCArchive ar;
    T* root = nullptr;
    if (ar.openMemory(bytes.data(), bytes.size()))
        ar.serialize(root, true);
    const bool sound = ar.close();
    if (error)
        *error = ar.getError();
    return sound ? root : nullptr;
}
