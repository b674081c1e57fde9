// eaCParse: the grammar text parser, step by step. Every step that moves the position goes
// through advance, so row and column always name the 1-based place of the current character.
// The buffer ends in a null byte that the position may rest on but never passes.
#include "eaParse.h"

#include "eaData.h"
#include "oxfile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Turns a grammar text into calls on rules. openFile loads the whole text into one buffer; parse
// then loops, skipping whitespace and comments, letting findRule match a keyword and parseRule
// walk that rule's format against the text. The values gathered go to the rule's execute, which
// can stop the run. The steps share the buffer, its length, the position, row and column, and each
// goes on where the last one stopped. They answer with a code that is zero for success, while
// parse itself answers true for failure.
bool isWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The engine keeps every search path it is given; the grammar folder is added once.
void addGrammarFolder() {
    for (int i = 0; i < oxCFile::getPathCount(); ++i) {
        const char* p = oxCFile::getPath(i);
        if (p && std::strcmp(p, eaCParse::kGrammarFolder) == 0)
            return;
    }
    oxCFile::addPath(eaCParse::kGrammarFolder);
}

} // namespace

eaCParse::eaCParse(bool owning) : rules(kMaxRules, owning, eaRealloc) {}

eaCParse::~eaCParse() {
    delete[] buffer;
}

// Appends behind the rules present. The order matters: findRule takes the first keyword that fits,
// so a keyword that begins another one must be added after the longer one.
bool eaCParse::addRule(eaCRule* rule) {
    return rules.set(rule, rules.getNumItems());
}

// The code is the index into the table, so the texts must stay in the order of the PE_ values.
const char* eaCParse::getErrorString(uint32_t code) {
    static const char* const texts[] = {"OK",
                                        "EOF FOUND (EXPECTED)",
                                        "EOF FOUND (UNEXPECTEDLY)",
                                        "FORMAT CHARACTER MISMATCH",
                                        "FILE NOT FOUND",
                                        "TOO MANY DELIMITERS IN FORMAT SPECIFICATION",
                                        "OPENING DELIMITER MISSING ON A STRING",
                                        "CLOSING DELIMITER MISSING ON A STRING",
                                        "OUT OF MEMORY",
                                        "CAN ONLY USE DELIMITERS IN STRINGS",
                                        "DELIMITER REACHED",
                                        "CAN'T CONVERT INTEGER TOKEN",
                                        "THE RULE CANCELLED PARSING"};
    return code < sizeof texts / sizeof texts[0] ? texts[code] : "UNKNOWN ERROR";
}

// The file is opened before the old buffer is released, so a missing file leaves the previous text
// in place.
uint32_t eaCParse::openFile(const char* fileName) {
    oxCFile file;
    addGrammarFolder();
    if (!fileName || !file.open(fileName, oxFILE_READ)) {
        eaErr.setData(kEaErrorLevel, "eaParse", __LINE__);
        eCError::handle("Grammar file \"%s\" not found.", fileName ? fileName : "");
        return PE_FILE_NOT_FOUND;
    }
    const int size = file.getLength();
    delete[] buffer;
    // Cleared before the allocation: if that fails, the parser holds no text and isEndOfFile
    // answers true, instead of pointing into freed memory.
    buffer = position = nullptr;
    length = 0;
    buffer = new (std::nothrow) char[size_t(size > 0 ? size : 0) + 1];
    if (!buffer)
        return PE_OUT_OF_MEMORY;
    const int got = size > 0 ? file.read(buffer, size) : 0;
    // The length is what was really read, not the file size. An empty file or a failed read gives
    // length 0 and a buffer holding just the null byte.
    length = uint32_t(got > 0 ? got : 0);
    buffer[length] = 0;
    position = buffer;
    file.close();
    return PE_OK;
}

// No buffer counts as the end, so callers that test this first need no null check of their own.
bool eaCParse::isEndOfFile() const {
    return !buffer || position >= buffer + length;
}

// With a text of 3 characters, three steps succeed and leave the position on the null byte; a
// fourth fails. Steps made before a failure are not taken back.
uint32_t eaCParse::advance(int n) {
    if (!buffer)
        return PE_EOF_UNEXPECTED;
    for (int i = 0; i < n; ++i) {
        if (*position == '\n') {
            ++row;
            column = 1;
        } else {
            ++column;
        }
        if (position >= buffer + length) {
            // Passing the terminating null byte: the position stays on it.
            eaErr.ignore("End of file reached: Row %d, Col %d", int(row), int(column));
            return PE_EOF_UNEXPECTED;
        }
        ++position;
    }
    return PE_OK;
}

uint32_t eaCParse::skipWhitespace() {
    while (!isEndOfFile() && isWhitespace(current()))
        if (uint32_t code = advance(1))
            return code;
    return PE_OK;
}

// Line and block comments, any number in a row, each followed by whitespace. Running out of
// buffer inside a comment is an unexpected end of file.
uint32_t eaCParse::skipComments() {
    if (!buffer)
        return PE_OK;
    for (;;) {
        // Looking one character ahead stays inside the buffer: when the first is a slash, the next
        // is at worst the terminating null byte.
        if (position[0] == '/' && position[1] == '/') {
            if (advance(2))
                return PE_EOF_UNEXPECTED;
            // Only a newline ends the comment, so a line comment on the last line needs one;
            // without it the result is an unexpected end of file.
            while (current() != '\n')
                if (advance(1))
                    return PE_EOF_UNEXPECTED;
            skipWhitespace();
            continue;
        }
        if (position[0] == '/' && position[1] == '*') {
            if (advance(2))
                return PE_EOF_UNEXPECTED;
            while (!(position[0] == '*' && position[1] == '/'))
                if (advance(1))
                    return PE_EOF_UNEXPECTED;
            if (advance(2))
                return PE_EOF_UNEXPECTED;
            skipWhitespace();
            continue;
        }
        return PE_OK;
    }
}

// Compares exactly, with regard to case, unlike the keyword match in findRule.
uint32_t eaCParse::matchChar(char c) {
    if (!buffer || current() != c) {
        eaErr.ignore("Format mismatch. Found '%c' instead of '%c'.", buffer ? current() : 0, c);
        return PE_FORMAT_MISMATCH;
    }
    return advance(1);
}

// Stops on the whitespace or delimiter without consuming it. A space is tested first, so it gives
// PE_OK even when it is the delimiter. A percent sign as delimiter means there is none.
uint32_t eaCParse::skipWord(char delimiter) {
    if (!buffer)
        return PE_EOF_UNEXPECTED;
    if (current() == ' ')
        return PE_OK;
    for (;;) {
        const char c = current();
        if (c == '\t' || c == '\r' || c == '\n')
            return PE_OK;
        if (delimiter != '%' && c == delimiter)
            return PE_DELIMITER_REACHED;
        if (uint32_t code = advance(1))
            return code;
        if (current() == ' ')
            return PE_OK;
    }
}

// Moves over the rest of a field up to whitespace, the end of the text or the format's next
// literal, which is left for matchChar. With the format "%d,%d" and the text "12,7" it stops on
// the comma. When another field follows directly, next is a percent sign and only whitespace ends
// the field: "%d%d" needs "12 7".
void eaCParse::passField(char next) {
    if (current() == ' ')
        return;
    for (;;) {
        const char c = current();
        if (c == '\t' || c == '\r' || c == '\n')
            return;
        if (next != '%' && c == next)
            return;
        if (isEndOfFile())
            return;
        advance(1);
        if (current() == ' ')
            return;
    }
}

// The conversion does not move the position; passField does that afterwards. On PE_INTEGER the
// position therefore still names the start of the token.
uint32_t eaCParse::readInteger(int* value, const char* formatCursor) {
    if (!buffer)
        return PE_EOF_UNEXPECTED;
    // strtoll converts as "%d" does and tells when the number does not fit.
    errno = 0;
    // Converted in 64 bits and then compared with the int limits, so 2147483648 is refused, not
    // wrapped.
    char* end = nullptr;
    const long long v = std::strtoll(position, &end, 10);
    if (end == position || errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return PE_INTEGER;
    if (value)
        *value = int(v);
    passField(formatCursor ? *formatCursor : '\0');
    return PE_OK;
}

uint32_t eaCParse::readIdent(unsigned int* code, const char* formatCursor) {
    if (uint32_t rc = skipWhitespace())
        return rc;
    if (uint32_t rc = skipComments())
        return rc;
    // Checked before the four bytes are read, so that a short rest of the text is never taken as a
    // key.
    if (isEndOfFile() || uint32_t(buffer + length - position) < 4) {
        eaErr.ignore("End of file reached: Row %d, Col %d", int(row), int(column));
        return PE_EOF_UNEXPECTED;
    }
    uint32_t c = 0;
    // The first character goes into the lowest byte: "ABCD" gives 0x44434241. The cast to unsigned
    // char keeps a byte above 0x7F from spreading its sign bit over the others.
    for (int i = 0; i < 4; ++i)
        c |= uint32_t(static_cast<unsigned char>(position[i])) << (8 * i);
    *code = c;
    if (uint32_t rc = advance(4))
        return rc;
    passField(*formatCursor);
    return PE_OK;
}

// A delimiter of '\0' means that the format character at the cursor is the delimiter. The text
// found is not copied: start points into the buffer and lasts until the next openFile or the
// parser's end.
uint32_t eaCParse::readString(char** start, const char** formatCursor, char delimiter) {
    if (uint32_t code = skipWhitespace())
        return code;
    if (uint32_t code = skipComments())
        return code;
    const bool fromFormat = delimiter == '\0';
    if (fromFormat)
        delimiter = **formatCursor;
    if (current() != delimiter) {
        eaErr.ignore("Format mismatch. Found '%c' instead of '%c'.", current(), delimiter);
        return PE_OPENING_DELIMITER;
    }
    if (advance(1))
        return PE_OPENING_DELIMITER;
    // There is no escape: the first delimiter after the opening one closes the string. The string
    // may run over several lines.
    char* close =
        static_cast<char*>(std::memchr(position, delimiter, size_t(buffer + length - position)));
    if (!close)
        return PE_CLOSING_DELIMITER;
    *start = position;
    // The position moves on before the closing delimiter becomes a null byte, since advance must
    // still see the original characters to count rows.
    if (uint32_t code = advance(int(close - position) + 1))
        return code;
    *close = '\0';
    if (fromFormat) {
        if (isWhitespace(delimiter))
            advance(1);
        else
            ++*formatCursor;
    }
    return PE_OK;
}

// On success the position stands behind the keyword. No word boundary is asked for, so the keyword
// "SET" also fits the start of "SETTING".
uint32_t eaCParse::findRule(eaCRule** rule) {
    if (isEndOfFile())
        return PE_EOF_EXPECTED;
    const size_t left = size_t(buffer + length - position);
    for (unsigned int i = 0; i < rules.getCapacity(); ++i) {
        eaCRule* r = rules.getItem(i);
        const char* keyword = r ? r->getKeyword() : nullptr;
        // An empty keyword would match forever without moving on.
        if (!keyword || !*keyword)
            continue;
        const size_t n = std::strlen(keyword);
        // The length test comes first and keeps the comparison within the text; it also means that
        // the advance below cannot run out.
        if (n <= left && eaSameIgnoringCase(position, keyword, n)) {
            *rule = r;
            return advance(int(n));
        }
    }
    return PE_FORMAT_MISMATCH;
}

// Whitespace and comments are skipped before every format item, so the format "=>" also accepts "=
// >". For the same reason a blank written as a literal in the format can never match.
uint32_t eaCParse::parseRule(eaCRule* rule) {
    eaCData values;
    const char* format = rule->getFormat() ? rule->getFormat() : "";
    const char* cursor = format;
    while (*cursor) {
        if (uint32_t code = skipWhitespace())
            return code;
        if (uint32_t code = skipComments())
            return code;
        if (cursor[0] != '%') {
            if (uint32_t code = matchChar(*cursor))
                return code;
            ++cursor;
            continue;
        }
        const char x = cursor[1];
        if (x == 'd') {
            int value = 0;
            // Only PE_INTEGER is handled here; a missing buffer is caught by the end-of-file test
            // that follows.
            if (readInteger(&value, cursor + 2) == PE_INTEGER) {
                eaErr.ignore("Format: \"%s\"", format);
                return PE_INTEGER;
            }
            // A number that is the very last thing in the text is an error even if the format ends
            // there too, so at least a newline must follow it.
            if (isEndOfFile()) {
                eaErr.ignore("End of file reached: Row %d, Col %d", int(row), int(column));
                eaErr.ignore("Format: \"%s\"", format);
                return PE_EOF_UNEXPECTED;
            }
            values.addInteger(value);
            cursor += 2;
        } else if (x == 'k') {
            unsigned int code = 0;
            if (uint32_t rc = readIdent(&code, cursor + 2))
                return rc;
            values.addIdent(code);
            cursor += 2;
        } else if (x == 's') {
            cursor += 2;
            char* text = nullptr;
            if (uint32_t rc = readString(&text, &cursor, '\0'))
                return rc;
            values.addString(text);
        } else if (x != '\0' && cursor[2] == 's') {
            // Here the delimiter stands between the percent sign and the s. readString leaves the
            // cursor alone in this form, so after already points to the next item.
            const char* after = cursor + 3;
            char* text = nullptr;
            if (uint32_t rc = readString(&text, &after, x))
                return rc;
            values.addString(text);
            cursor = after;
        } else {
            // A percent sign that opens no field: the next character is a literal (a percent
            // sign at the end of the format stands for itself).
            if (uint32_t code = matchChar(x ? x : '%'))
                return code;
            // A lone percent sign at the end moves on by one only; two would step over the
            // format's null byte.
            cursor += x ? 2 : 1;
        }
    }
    // Runs only once the whole format has matched, so a rule never sees a partial set of values.
    if (rule->execute(format, &values)) {
        eaErr.ignore("Cancelled whilst parsing \"%s\" rule.", rule->getKeyword());
        return PE_CANCELLED;
    }
    return PE_OK;
}

// True means failure, false that the text was read to its end. Rules run as soon as they match, so
// those before an error have already taken effect.
bool eaCParse::parse(const char* fileName) {
    uint32_t code = openFile(fileName);
    if (code == PE_OK) {
        position = buffer;
        row = 1;
        column = 1;
        for (;;) {
            if ((code = skipWhitespace()) != PE_OK || (code = skipComments()) != PE_OK)
                break;
            // The end of the text is a success only here, between two rules.
            if (isEndOfFile())
                return false;
            eaCRule* rule = nullptr;
            if ((code = findRule(&rule)) != PE_OK || (code = parseRule(rule)) != PE_OK)
                break;
        }
    }
    if (code == PE_EOF_EXPECTED)
        return false;
    eaErr.ignore("Parse Error: %s Row %d, Col %d, Error %s", fileName ? fileName : "", int(row),
                 int(column), getErrorString(code));
    return true;
}
