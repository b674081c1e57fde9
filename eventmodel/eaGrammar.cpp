// eaCGrammar: the token walk over a grammar text, the shared token buffer and the record.
#include "eaGrammar.h"

#include "eaLibrary.h"
#include "eaParamList.h"
#include "eaPlotwright.h"
#include "poArchive.h"
#include "poDynCreate.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
poNDynCreate::factory<eaCGrammar> g_grammarFactory("eaCGrammar");

// Where the reports of an unclosed parameter token are placed: by a pass over it, and by
// taking it as a parameter.
constexpr int kSkipReportLine = 118;
constexpr int kParameterReportLine = 206;

eaCGrammar::TOKEN_TYPE typeAt(const char* p) {
    if (!p || !*p)
        return eaCGrammar::TT_END;
    return *p == '$' ? eaCGrammar::TT_PARAMETER : eaCGrammar::TT_TEXT;
}

// The end of the text token at p: the next '$' or the end of the text.
const char* endOfText(const char* p) {
    const char* dollar = std::strchr(p, '$');
    return dollar ? dollar : p + std::strlen(p);
}

void reportUnclosed(const char* text, const char* rest, int line) {
    eaErr.setData(kEaErrorLevel, "eaGrammar", line);
    eCError::handle("Closing delimiter not found in grammar %s for token %s", text, rest);
}

std::vector<char>& tokenBuffer() {
    static std::vector<char> buffer(eaCGrammar::kTokenBytes, '\0');
    return buffer;
}

} // namespace

eaCGrammar::eaCGrammar(const char* grammarText, eaCPlotwright* front)
    : text(eaCopyText(grammarText)), cursor(nullptr), reserved(0), flags(0), owner(front),
      numParameterTokens(0), numTextTokens(0) {
    calcNumTokens();
    cursor = text ? text + std::strlen(text) : nullptr;
}

eaCGrammar::eaCGrammar()
    : text(nullptr), cursor(nullptr), reserved(0), flags(0), owner(nullptr), numParameterTokens(0),
      numTextTokens(0) {
    eaReportDefaultConstruction();
}

eaCGrammar::~eaCGrammar() {
    if (dyn)
        return;
    delete[] text;
    text = cursor = nullptr;
}

void eaCGrammar::setGrammar(const char* grammarText) {
    eaReplaceText(text, grammarText);
    cursor = text;
}

char* eaCGrammar::getTokenBuffer() {
    return tokenBuffer().data();
}

char* eaCGrammar::keepToken(const char* from, uint32_t n) {
    std::vector<char>& buffer = tokenBuffer();
    if (buffer.size() < size_t(n) + 1)
        buffer.resize(size_t(n) + 1);
    std::memcpy(buffer.data(), from, n);
    buffer[n] = '\0';
    return buffer.data();
}

// Counts as a walk with skipToken meets the tokens, reporting an unclosed parameter token.
void eaCGrammar::calcNumTokens() {
    numParameterTokens = numTextTokens = 0;
    const char* p = text;
    for (TOKEN_TYPE t = typeAt(p); t != TT_END; t = typeAt(p)) {
        if (t == TT_TEXT) {
            ++numTextTokens;
            p = endOfText(p);
            continue;
        }
        ++numParameterTokens;
        const char* closing = std::strchr(p + 1, '$');
        if (!closing)
            reportUnclosed(text, p + 1, kSkipReportLine);
        p = closing ? closing + 1 : p + 1;
    }
}

eaCGrammar::TOKEN_TYPE eaCGrammar::getFirstTokenType() {
    cursor = text;
    return typeAt(cursor);
}

eaCGrammar::TOKEN_TYPE eaCGrammar::getNextTokenType() {
    return typeAt(cursor);
}

const char* eaCGrammar::findClosing(int reportLine) const {
    const char* closing = std::strchr(cursor + 1, '$');
    if (!closing)
        reportUnclosed(text, cursor + 1, reportLine);
    return closing;
}

void eaCGrammar::skipToken() {
    switch (typeAt(cursor)) {
    case TT_END:
        return;
    case TT_TEXT:
        cursor = const_cast<char*>(endOfText(cursor));
        return;
    case TT_PARAMETER: {
        const char* closing = findClosing(kSkipReportLine);
        cursor = closing ? const_cast<char*>(closing) + 1 : cursor + 1;
        return;
    }
    }
}

char* eaCGrammar::getTextToken() {
    if (typeAt(cursor) != TT_TEXT)
        return nullptr;
    const char* end = endOfText(cursor);
    char* token = keepToken(cursor, uint32_t(end - cursor));
    cursor = const_cast<char*>(end);
    return token;
}

eaCParam* eaCGrammar::getParameterToken() {
    if (typeAt(cursor) != TT_PARAMETER)
        return nullptr;
    const char* closing = findClosing(kParameterReportLine);
    if (!closing) {
        ++cursor;
        return nullptr;
    }
    const char* name = keepToken(cursor + 1, uint32_t(closing - cursor - 1));
    cursor = const_cast<char*>(closing) + 1;
    // The first four characters of the name, a shorter name packed with zeros.
    uint32_t key = 0;
    for (int i = 0; i < 4 && name[i]; ++i)
        key |= uint32_t(static_cast<unsigned char>(name[i])) << (8 * i);
    return owner ? owner->params.getParamByKey(key) : nullptr;
}

void eaCGrammar::serialize(poCArchive& archive, bool loading) {
    if (archive._isFirstSerialize("eaCGrammar")) {
        archive.serialize(tokenBuffer().data(), 1, kTokenBytes, loading);
        if (loading)
            tokenBuffer()[kTokenBytes - 1] = '\0';
    }
    eaSerializeText(archive, text, loading);
    char* rest = loading ? nullptr : cursor;
    archive.serialize(rest, loading);
    if (loading) {
        // The cursor is the place in the text where the rest it was written as begins.
        const size_t textLength = text ? std::strlen(text) : 0;
        const size_t restLength = rest ? std::strlen(rest) : 0;
        cursor = text;
        if (rest && (!text || restLength > textLength ||
                     std::strcmp(text + textLength - restLength, rest) != 0))
            archive.fail("grammar cursor \"%s\" is not the end of its text", rest);
        else if (rest)
            cursor = text + textLength - restLength;
        delete[] rest;
    }
    archive.serialize(reserved, loading);
    archive.serialize(flags, loading);
    archive.serialize(owner, loading);
    archive.serialize(numParameterTokens, loading);
    archive.serialize(numTextTokens, loading);
    // Instances take one value slot per parameter token: a forged count cannot make a huge
    // value array. Every token takes at least one character of the text it was counted in,
    // but setGrammar keeps the counts of an earlier text, which may have been longer: counts
    // up to kMaxTokens are taken whatever the text.
    const size_t bound = std::max(text ? std::strlen(text) : 0, size_t(kMaxTokens));
    if (loading && (numParameterTokens > bound || numTextTokens > bound))
        archive.fail("grammar of %u characters with %u parameter and %u text tokens",
                     unsigned(text ? std::strlen(text) : 0), numParameterTokens, numTextTokens);
}
