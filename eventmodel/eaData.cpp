// eaCData: the ordered value record of one rule line.
#include "eaData.h"

#include <cstdint>

namespace {
// Where the report of a read past the last value is placed.
constexpr int kTooManyReportLine = 99;
} // namespace

eaCData::eaCData() : values_(kCapacity, true, eaRealloc) {}

// The number of values serves as the next free slot, which holds because values are only added,
// never removed, so there are no gaps. The 257th value would go to index 256, where set refuses
// and destroys it.
bool eaCData::add(const DATA& value) {
    return values_.set(new DATA(value), values_.getNumItems());
}

bool eaCData::addMarker() {
    DATA d{};
    d.kind = KIND_MARKER;
    return add(d);
}

bool eaCData::addWord(unsigned int word) {
    DATA d{};
    d.kind = KIND_WORD;
    d.value.word = word;
    return add(d);
}

// Only the pointer is kept, so the text must outlive the reads.
bool eaCData::addString(char* text) {
    DATA d{};
    d.kind = KIND_STRING;
    d.value.string = text;
    return add(d);
}

bool eaCData::addInteger(int value) {
    DATA d{};
    d.kind = KIND_INTEGER;
    d.value.integer = value;
    return add(d);
}

bool eaCData::addIdent(unsigned int code) {
    DATA d{};
    d.kind = KIND_IDENT;
    d.value.word = code;
    return add(d);
}

bool eaCData::addFloat(float value) {
    DATA d{};
    d.kind = KIND_FLOAT;
    d.value.real = value;
    return add(d);
}

bool eaCData::addFlag(bool flag) {
    DATA d{};
    d.kind = KIND_FLAG;
    d.value.flag = flag;
    return add(d);
}

// Unlike checkRemaining this reports nothing at the end, so a rule can use it to test for optional
// values.
unsigned int eaCData::peekKind() {
    const DATA* d =
        readPosition_ < values_.getNumItems() ? values_.getItem(readPosition_) : nullptr;
    return d ? d->kind : KIND_NONE;
}

bool eaCData::checkRemaining() {
    if (readPosition_ < values_.getNumItems())
        return true;
    eaErr.setData(kEaErrorLevel, "eaData", kTooManyReportLine);
    eCError::handle("Too many parameters read from eaCData %08x.",
                    unsigned(reinterpret_cast<uintptr_t>(this)));
    return false;
}

const eaCData::DATA* eaCData::take() {
    const DATA* d = checkRemaining() ? values_.getItem(readPosition_) : nullptr;
    // The position moves on even after a failed read, so each further read reports again. Stopping
    // at the maximum keeps it from wrapping to 0 and handing out the first value once more.
    if (readPosition_ < UINT32_MAX)
        ++readPosition_;
    return d;
}

void eaCData::skipValue() {
    take();
}

unsigned int eaCData::getWord() {
    const DATA* d = take();
    return d ? d->value.word : 0;
}

char* eaCData::getString() {
    const DATA* d = take();
    // The kind is checked here because the bits of a number must not be used as a pointer. The
    // value is taken either way.
    return d && d->kind == KIND_STRING ? d->value.string : nullptr;
}

int eaCData::getInteger() {
    const DATA* d = take();
    return d ? d->value.integer : 0;
}

unsigned int eaCData::getIdent() {
    const DATA* d = take();
    return d ? d->value.word : 0;
}

float eaCData::getFloat() {
    const DATA* d = take();
    return d ? d->value.real : 0.0f;
}

// Only the low eight bits decide: a stored word of 256 reads as false, 257 as true.
bool eaCData::getFlag() {
    const DATA* d = take();
    // Through the word: the bytes of another kind are no valid bool.
    return d ? (d->value.word & 0xFFu) != 0 : false;
}
