// The level's event messages: pairs of an id and a text from the message block of the level's
// briefing file, which scripted actions name by id to show the text. eventMessageList holds them
// in file order; the running game's list is gameEventMessages (made and deleted with the
// objective list, mission/objectives.h).
#pragma once

#include "oxlist.h"
#include "oxscript.h"
#include "poPersistence.h"

#include <cstdint>

class message : public poCPersistence {
  public:
    // Copies of both (null: empty).
    message(const char* id, const char* text);
    // For loading only: reported otherwise.
    message();
    ~message() override;
    message(const message&) = delete;
    message& operator=(const message&) = delete;

    const char* getId() const { return id; }
    const char* getText() const { return text; }

    // The id, then the text, each as a string.
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

  private:
    char* id = nullptr;
    char* text = nullptr;
};

class eventMessageList : public poCPersistence, public oxCScriptedObject {
  public:
    eventMessageList() = default;
    // Deletes every message.
    ~eventMessageList() override;
    eventMessageList(const eventMessageList&) = delete;
    eventMessageList& operator=(const eventMessageList&) = delete;

    // Appends a new message; its index.
    int32_t addMessage(const char* id, const char* text);
    // The index of the first message with exactly that id; -1 for none.
    int32_t findById(const char* id) const;
    // The message at an index; null outside 0..count-1.
    message* getMessage(int32_t index) const;
    int32_t getCount() const { return messages.count; }

    // Reads the message block after its symbol (176): "(" then entries 177 "(" index id text ")"
    // until ")". Other symbols are passed over alone; the first unexpected token ends reading
    // with false, the messages read so far staying.
    bool readScript(oxCScript* script) override;
    // Writes nothing.
    bool writeScript(oxCScript*) override { return true; }

    // The count, each message as an object reference, then the spare value.
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

  private:
    void deleteMessages();

    oxCList<message*> messages;
    int32_t spare = 0;
};

// The running game's event messages; null outside a game.
extern eventMessageList* gameEventMessages;
