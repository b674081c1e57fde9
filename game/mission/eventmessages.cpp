// message and eventMessageList: the messages, the briefing's message block and the archive
// forms.
#include "mission/eventmessages.h"

#include "mission/texts.h"
#include "poArchive.h"
#include "poDynCreate.h"

#include <cstring>
#include <string>

#include "oxlockstep.h"

namespace {

// Holds a level's messages as heap objects in one list, filled by readScript through addMessage or
// by serialize from an archive. Each message owns its copies of id and text and the list owns the
// messages, so deleteMessages frees both. Reading a script appends to what the list holds, while
// loading an archive replaces it. An index from findById or addMessage therefore stays good until
// the next load.
poNDynCreate::factory<message> messageFactory("message");
poNDynCreate::factory<eventMessageList> messageListFactory("eventMessageList");

constexpr int kMessageSymbol = 177;

} // namespace

eventMessageList* gameEventMessages = nullptr;

message::message(const char* i, const char* t) : id(copyMissionText(i)), text(copyMissionText(t)) {}

message::message() {
    poCArchive::poErr.ignoreIf(!dyn, "Default constructor only for use by serialization");
}

message::~message() {
    delete[] id;
    delete[] text;
}

void message::serialize(poCArchive& archive, bool loading) {
    // A message always has both texts, if empty ones.
    serializeMissionText(archive, id, loading, true);
    serializeMissionText(archive, text, loading, true);
}

eventMessageList::~eventMessageList() {
    deleteMessages();
}

void eventMessageList::deleteMessages() {
    for (int i = 0; i < messages.count; ++i)
        delete messages[i];
    messages.count = 0;
}

int32_t eventMessageList::addMessage(const char* id, const char* text) {
    messages.add(new message(id, text));
    return messages.count - 1;
}

int32_t eventMessageList::findById(const char* id) const {
    // The test of id stands in the loop condition, so a null id falls through to -1 without a
    // comparison.
    for (int i = 0; id && i < messages.count; ++i)
        if (std::strcmp(messages[i]->getId(), id) == 0)
            return i;
    return -1;
}

message* eventMessageList::getMessage(int32_t index) const {
    return index >= 0 && index < messages.count ? messages[index] : nullptr;
}

bool eventMessageList::readScript(oxCScript* script) {
    if (!script || script->readTokenType() != oxTOKEN_OPEN)
        return false;
    for (;;) {
        oxTokenType kind = script->readTokenType();
        if (kind == oxTOKEN_CLOSE)
            return true;
        // A symbol of another kind is passed over alone.
        while (kind == oxTOKEN_SYMBOL && script->readSymbol() != kMessageSymbol)
            kind = script->readTokenType();
        if (kind == oxTOKEN_CLOSE)
            return true;
        // A skipped symbol takes nothing after it along: if its own "(" follows, the loop above
        // stops at that token and reading ends here with false.
        if (kind != oxTOKEN_SYMBOL)
            return false;
        if (script->readTokenType() != oxTOKEN_OPEN || script->readTokenType() != oxTOKEN_NUMBER)
            return false;
        if (script->readTokenType() != oxTOKEN_STRING)
            return false;
        // Copied before the next token is read, so the id does not depend on the script's text
        // staying in place.
        const std::string id = script->readString();
        if (script->readTokenType() != oxTOKEN_STRING)
            return false;
        // The written index is not used: messages stand in file order.
        addMessage(id.c_str(), script->readString());
        if (script->readTokenType() != oxTOKEN_CLOSE)
            return false;
    }
}

void eventMessageList::serialize(poCArchive& archive, bool loading) {
    int32_t count = messages.count;
    archive.serialize(count, loading);
    if (!loading) {
        for (int i = 0; i < messages.count; ++i)
            archive.serialize(messages[i], false);
    } else {
        if (archive.isFailed())
            return;
        // The count is checked before deleteMessages, so a refused count leaves the present
        // messages as they were.
        if (count < 0 || !archive.checkCount(uint64_t(count), 4, "eventMessageList")) {
            archive.fail("eventMessageList: %d messages", count);
            return;
        }
        deleteMessages();
        for (int32_t i = 0; i < count && !archive.isFailed(); ++i) {
            message* read = nullptr;
            archive.serialize(read, true);
            // The claim takes the object over from the archive; only then may the list hold it,
            // since the list will delete it.
            if (!read || !archive.claim(read)) {
                if (!archive.isFailed())
                    archive.fail("eventMessageList: message %d is null", i);
                return;
            }
            messages.add(read);
        }
    }
    // Follows the messages in both directions; a failed count or message returns earlier and
    // leaves spare unchanged.
    archive.serialize(spare, loading);
}
