// eaCParse: a small rule-driven reader of keyword-and-fields text files (the grammar file).
// It reads the whole file, finds which registered rule's keyword stands at the current place
// (without regard to case), reads that rule's fields as its format says and hands the values
// to the rule, which builds what it stands for. The first error ends the parse with a report
// naming the file, row, column and the error's text.
//
// Format notation: a character other than '%' is a literal; %d a signed decimal integer; %k a
// four-character identifier; %Xs a string opened and closed by X (%"s); %s a string delimited
// by the format character after the s; '%' and any other character matches that character.
// Whitespace (space, tab, CR, LF) and comments (// to the line end, /* to */) may stand before
// a keyword and before every element of a format.
#pragma once

#include "eaArray.h"

#include <cstdint>

class eaCData;

// A rule of the parser: its keyword and format, and what it does with the values of one entry.
class eaCRule {
  public:
    // Neither text is owned: they point at constant texts.
    eaCRule(const char* keyword, const char* format) : keyword(keyword), format(format) {}
    virtual ~eaCRule() = default;
    eaCRule(const eaCRule&) = delete;
    eaCRule& operator=(const eaCRule&) = delete;

    // Receives the rule's own format and the values read for one entry; true cancels the parse.
    virtual bool execute(const char* format, eaCData* values) = 0;

    const char* getKeyword() const { return keyword; }
    const char* getFormat() const { return format; }

  protected:
    const char* keyword;
    const char* format;
};

class eaCParse {
  public:
    enum PARSE_ERROR : uint32_t {
        PE_OK = 0,
        PE_EOF_EXPECTED = 1,
        PE_EOF_UNEXPECTED = 2,
        PE_FORMAT_MISMATCH = 3,
        PE_FILE_NOT_FOUND = 4,
        PE_TOO_MANY_DELIMITERS = 5,
        PE_OPENING_DELIMITER = 6,
        PE_CLOSING_DELIMITER = 7,
        PE_OUT_OF_MEMORY = 8,
        PE_DELIMITER_NOT_IN_STRING = 9,
        PE_DELIMITER_REACHED = 10,
        PE_INTEGER = 11,
        PE_CANCELLED = 12
    };

    static constexpr unsigned int kMaxRules = 256;
    // The folder added to the engine's file search paths for grammar files.
    static constexpr const char* kGrammarFolder = "..\\grammar";

    // owning: the parser deletes its rules.
    explicit eaCParse(bool owning);
    virtual ~eaCParse();
    eaCParse(const eaCParse&) = delete;
    eaCParse& operator=(const eaCParse&) = delete;

    // Stores the rule after those added before; false (and reported) when the table is full.
    bool addRule(eaCRule* rule);
    // Reads and parses the whole file: false when it was parsed to its end, true on failure.
    bool parse(const char* fileName);

    // The steps of a parse; each returns a PARSE_ERROR (PE_OK = 0 on success).
    uint32_t openFile(const char* fileName);
    uint32_t advance(int n);
    uint32_t skipWhitespace();
    uint32_t skipComments();
    uint32_t matchChar(char c);
    uint32_t skipWord(char delimiter);
    uint32_t readInteger(int* value, const char* formatCursor);
    uint32_t readString(char** start, const char** formatCursor, char delimiter);
    uint32_t findRule(eaCRule** rule);
    uint32_t parseRule(eaCRule* rule);
    bool isEndOfFile() const;
    static const char* getErrorString(uint32_t code);

    uint32_t getRow() const { return row; }
    uint32_t getColumn() const { return column; }

  private:
    char current() const { return *position; }
    // Passes over the rest of a field up to whitespace, or up to the next format character
    // when that is not '%'; stops at the end of the buffer.
    void passField(char next);
    uint32_t readIdent(unsigned int* code, const char* formatCursor);

    eaCArray<eaCRule> rules;
    char* buffer = nullptr;
    char* position = nullptr;
    uint32_t length = 0;
    uint32_t row = 1;
    uint32_t column = 1;
};
