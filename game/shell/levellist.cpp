// The level list: a record per level file that the search paths hold, with its briefing, sorted
// by level number; and the campaign's steps through it.
#include "shell/levellist.h"

#include "mission/objectives.h"
#include "oxfile.h"
#include "oxscript.h"
#include "shell/jx.h"
#include "shell/levelloader.h"
#include "shell/textstrings.h"
#include "sysfind.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

char* newText(const char* initial) {
    char* text = new char[kLevelTextSize];
    copyText(text, initial, kLevelTextSize);
    return text;
}

// The level files of every search path, each with its folder: the engine's own search gives
// bare names, so two levels of one file name would both read the first.
std::vector<std::string> findLevelFiles() {
    std::vector<std::string> found;
    for (int i = 0; i < oxCFile::getPathCount(); ++i) {
        const char* folder = oxCFile::getPath(i);
        char pattern[oxCFile::kMaxName + 1];
        const int n = std::snprintf(pattern, sizeof pattern, "%s\\%s", folder, kLevelFilePattern);
        if (n < 0 || n >= int(sizeof pattern))
            continue;
        sys::FileSearch search;
        for (bool more = search.first(pattern); more; more = search.next()) {
            std::string path = std::string(folder) + "\\" + search.name();
            if (path.size() <= size_t(oxCFile::kMaxName))
                found.push_back(path);
        }
    }
    return found;
}

// The briefing of a level: its file name + ".brf" + the language's suffix.
void readBriefingOf(levelData& record) {
    char base[oxCFile::kMaxName + 1];
    if (std::snprintf(base, sizeof base, "%s.brf", record.fileName) >= int(sizeof base))
        return;
    char name[oxCFile::kMaxName + 1];
    cJx::addLanguageSuffix(base, name, sizeof name);
    oxCScript script;
    if (script.openRead(name, false) && loadEditorSymbols()) {
        levelLoader::readBriefingInfo(&script, record);
        script.close();
    }
}

void readRecord(levelData& record, const char* fileName) {
    oxCScript script;
    if (!script.openRead(fileName, false))
        return;
    record.prepare(fileName);
    // A script unloads the symbol table when it goes, so every file loads it again (the
    // table is kept while it is loaded).
    record.valid = loadEditorSymbols() && levelLoader::readHeader(&script, record);
    script.close();
    if (!record.valid)
        return;
    if (std::strcmp(record.dateText, "Unknown") == 0) {
        oxCFile file;
        char stamp[64] = {};
        if (file.open(fileName, oxFILE_READ) && file.getTimeString(oxFILETIME_WRITE, stamp))
            copyText(record.dateText, stamp, kLevelTextSize);
    }
    readBriefingOf(record);
}

} // namespace

levelData::~levelData() {
    delete[] dateText;
    delete[] terrainText;
    delete[] title;
    std::free(fileName);
    delete objectives;
    for (char*& text : texts) {
        delete[] text;
        text = nullptr;
    }
}

void levelData::prepare(const char* levelFileName) {
    if (!dateText)
        dateText = newText("");
    if (!terrainText)
        terrainText = newText("");
    if (!title)
        title = newText("unknown");
    std::free(fileName);
    fileName = strdup(levelFileName);
    delete objectives;
    objectives = new objectiveList();
}

void cJx::clearLevelList() {
    for (int i = 0; i < levels.count; ++i)
        delete levels[i];
    levels.count = 0;
}

void cJx::readLevelList() {
    if (!loadEditorSymbols())
        return;
    clearLevelList();
    for (const std::string& path : findLevelFiles()) {
        levelData* record = new levelData();
        levels.add(record);
        readRecord(*record, path.c_str());
    }
    // Stable: of two levels with one number the one found first stays first (swapping each
    // position with every later smaller one would move it behind its twin).
    std::stable_sort(
        levels.items, levels.items + levels.count,
        [](const levelData* a, const levelData* b) { return a->levelNumber < b->levelNumber; });
}

void cJx::readBriefing() {
    if (!loadEditorSymbols())
        return;
    for (int i = 0; i < levels.count; ++i) {
        levelData* record = levels[i];
        if (!record || !record->valid)
            continue;
        delete record->objectives;
        record->objectives = new objectiveList();
        readBriefingOf(*record);
    }
}

void cJx::selectCampaignLevel(bool advance, bool record) {
    const int32_t c = campaignLevel;
    if (c > 30)
        return;
    auto indexOf = [this](int32_t number) {
        for (int i = 0; i < levels.count; ++i)
            if (levels[i] && levels[i]->levelNumber == number)
                return i;
        return -1;
    };
    if (!advance) {
        campaignLevelIndex = indexOf(c + 1);
        if (c + 1 <= 30 && campaignLevelReached < c + 1)
            campaignLevelReached = c + 1;
        return;
    }
    campaignLevelIndex = indexOf(c);
    if (record && c < 30 && campaignLevelReached < c + 1)
        campaignLevelReached = c + 1;
}
