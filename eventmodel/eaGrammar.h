// eaCGrammar: the grammar text of an owner, condition or action template, a sentence whose
// parameters stand between dollar signs ("move $UNIT$ to $ZONE$"), walked token by token. The
// number of parameter tokens is the number of values every instance of the template has; a
// parameter token's name leads, by its first four characters, to the parameter type in the
// front object's parameter list; text and parameter tokens make an event's description.
#pragma once

#include "poPersistence.h"

#include <cstdint>

class eaCParam;
class eaCPlotwright;

class eaCGrammar : public poCPersistence {
  public:
    enum TOKEN_TYPE : uint32_t { TT_END = 0, TT_TEXT = 1, TT_PARAMETER = 2 };

    // Texts returned by getTextToken and getParameterToken's name are kept here until the next
    // such call on any grammar; at least this many bytes, and as many as a token needs.
    static constexpr uint32_t kTokenBytes = 100;
    // The most tokens of either kind a record may give beyond its text's length.
    static constexpr uint32_t kMaxTokens = 65536;

    // A copy of the text; the tokens are counted at once (an unclosed parameter is reported).
    eaCGrammar(const char* text, eaCPlotwright* owner);
    // For archives only: reported when used outside a factory.
    eaCGrammar();
    ~eaCGrammar() override;
    eaCGrammar(const eaCGrammar&) = delete;
    eaCGrammar& operator=(const eaCGrammar&) = delete;

    // A copy of the new text; the counts stay as they were (a walk begins with
    // getFirstTokenType).
    void setGrammar(const char* text);
    const char* getGrammar() const { return text; }
    void setFlags(unsigned int value) { flags = value; }
    unsigned int getFlags() const { return flags; }
    eaCPlotwright* getOwner() const { return owner; }

    // Moves to the beginning and gives the type of the token there.
    TOKEN_TYPE getFirstTokenType();
    // The type of the token at the cursor, which does not move.
    TOKEN_TYPE getNextTokenType();
    // Passes over the token at the cursor.
    void skipToken();
    // The text token at the cursor, passed over; null (the cursor unmoved) at the end or at a
    // parameter token.
    char* getTextToken();
    // The parameter type of the parameter token at the cursor, passed over; null at another
    // token, for an unclosed token (reported) and for a key no type has.
    eaCParam* getParameterToken();

    unsigned int getNumParameterTokens() const { return numParameterTokens; }
    unsigned int getNumTextTokens() const { return numTextTokens; }

    // The 100 first bytes of the shared token buffer once per archive, then text, the rest of
    // the text from the cursor, the reserved byte, flags, owner, and the two counts.
    void serialize(poCArchive& archive, bool loading) override;
    short version() const override { return 0; }

    // The shared token buffer (for its archive record and the tests).
    static char* getTokenBuffer();

  private:
    void calcNumTokens();
    // Where the parameter token at the cursor closes; null (reported at the given line) when
    // it does not.
    const char* findClosing(int reportLine) const;
    // Copies n characters into the token buffer, growing it as needed.
    static char* keepToken(const char* from, uint32_t n);

    char* text;
    char* cursor;
    unsigned char reserved;
    uint32_t flags;
    eaCPlotwright* owner;
    uint32_t numParameterTokens;
    uint32_t numTextTokens;
};
