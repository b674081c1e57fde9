// Fuzz target of the event model's archive records (templates, owners, conditions, actions,
// parameters and their entries, events and the event list, as a front object archives them):
// any input read as such an archive fails cleanly or reads soundly. The first byte chooses:
// even, the rest is the archive; odd, the rest patches the archive of a model built once from
// the tests' grammar and events (pairs of a position and a byte, then bytes cut from the end),
// so that changes reach the deep records. What was read is used as the library uses it (every
// event's description made again). A failed read deletes the objects it made that nobody
// claimed; after a sound one the target deletes them, so that a leak shows a record that drops
// what it made.
#include "eaPlotwright.h"
#include "fuzzinput.h"
#include "oxscript.h"
#include "poArchive.h"
#include "testgrammar.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

char g_items[2][8] = {"Tank", "Robot"};
unsigned int userlistLength(unsigned int) {
    return 2;
}
char* userlistItem(unsigned int, unsigned int index) {
    return index < 2 ? g_items[index] : nullptr;
}

// The archive of the tests' model: their grammar and the seed level's events.
const std::vector<unsigned char>& modelArchive() {
    static const std::vector<unsigned char> bytes = [] {
        static const oxfuzz::MemoryFile grammar("plotwright_model_archive_fuzz.txt");
        grammar.write(kTestGrammar, std::char_traits<char>::length(kTestGrammar));
        eaCPlotwright front;
        front.init(grammar.path().c_str(), userlistLength, userlistItem);
        {
            oxCScript script;
            if (oxCScript::loadSymbols(
                    (std::string(JX_SOURCE_DIR) + "/" + PLOTWRIGHT_SYMBOLS).c_str(), "qeID_", 21) &&
                script.openRead((std::string(JX_SOURCE_DIR) + "/" + PLOTWRIGHT_EVENTS).c_str(),
                                true) &&
                script.readTokenType() == oxTOKEN_SYMBOL && script.readSymbol() == 17)
                front.load(&script);
        }
        poCArchive out;
        out.openMemory();
        out.serialize(front, false);
        out.close();
        return out.getBytes();
    }();
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1 << 16))
        return 0;
    std::vector<unsigned char> bytes;
    if (data[0] & 1) {
        bytes = modelArchive();
        size_t i = 1;
        for (; i + 2 < size && data[i] != 0xFF; i += 3) {
            const size_t at = (size_t(data[i]) << 8 | data[i + 1]) % (bytes.size() + 1);
            if (at < bytes.size())
                bytes[at] = data[i + 2];
        }
        if (i < size)
            bytes.resize(bytes.size() - std::min(bytes.size(), size_t(size - i - 1)));
    } else {
        bytes.assign(data + 1, data + size);
    }

    poCArchive ar;
    eaCPlotwright* front = nullptr;
    if (ar.openMemory(bytes.data(), bytes.size())) {
        front = new eaCPlotwright;
        ar.serialize(*front, true);
        if (!ar.isFailed())
            for (eaCEvent* e = front->eventList.getFirstItem(); e;
                 e = front->eventList.getNextItem())
                e->setDescription();
    }
    // A failed read has deleted what it made that nobody claimed; a sound one leaves that to
    // its reader.
    std::vector<poCPersistence*> orphans;
    if (ar.close())
        for (size_t i = 0; i < ar.getNumObjects(); ++i)
            if (!ar.isClaimed(ar.getObject(i)))
                orphans.push_back(ar.getObject(i));
    delete front;
    for (poCPersistence* p : orphans)
        delete p;
    return 0;
}
