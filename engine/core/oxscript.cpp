// oxCScript: symbol headers, the text and binary token readers and writers, error levels.
#include "oxscript.h"

#include "oxcolour.h"
#include "oxcoreerror.h"
#include "oxcrypt.h"
#include "oxnametable.h"
#include "oxvector.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// The symbol table, its count and the file and prefix it came from are static, so one table serves
// all scripts at a time. They are set and cleared together by loadSymbols and unloadSymbols.
int oxCScript::num_symbols = 0;
oxCNameTable* oxCScript::symbol_table = nullptr;
char oxCScript::last_symbols_filename[oxCFile::kMaxName + 1] = "";
char oxCScript::last_symbols_prefix[oxCFile::kMaxName + 1] = "";

namespace {

// Binary markers (written as value + 7).
constexpr int kCloseMarker = -1;
constexpr int kOpenMarker = -2;
constexpr int kStringMarker = -3;
constexpr int kFloatMarker = -4;
constexpr int kInt32Marker = -5;
constexpr int kInt16Marker = -6;
constexpr int kInt8Marker = -7;

// The zero is part of the mark, so it is compared and written as four bytes and not as a string.
const unsigned char kBinaryMagic[4] = {'O', 'X', 'B', 0};

char g_messageBuffer[256];

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isNumberChar(char c) {
    return isDigit(c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

// The tables unloaded, each with the header's bytes (after descrambling) and the prefix it was
// read from: a header read again with the same bytes and prefix takes its table back instead of
// parsing it again. Every script's destructor unloads the table and the next model loads the same
// header, so a level load read it hundreds of times. Only the bytes decide: a header changed in
// any way, or another header of the same name, is parsed afresh.
struct KeptSymbols {
    std::vector<unsigned char> bytes;
    std::string prefix;
    int headerVersion = -1;
    // Empty while the table is in use: symbol_table then owns it, and unloadSymbols gives it back.
    std::unique_ptr<oxCNameTable> table;
};
constexpr size_t kKeptTables = 4;
struct SymbolTables {
    std::vector<KeptSymbols> kept;
    // What the loaded table was read from, kept with it when it is unloaded (no bytes: nothing
    // is kept, as for a table that failed to load).
    KeptSymbols loaded;

    // The pointer returned leads into kept and is void once that vector changes. The test for size
    // 0 keeps memcmp from getting a null pointer for empty data.
    KeptSymbols* keptFor(const unsigned char* data, int size, const char* prefix) {
        for (KeptSymbols& k : kept)
            if (k.bytes.size() == size_t(size) && k.prefix == prefix &&
                (size == 0 || std::memcmp(k.bytes.data(), data, size_t(size)) == 0))
                return &k;
        return nullptr;
    }
    // Deletes the tables when the library is unloaded; a script destroyed after that (a static
    // one of another library) deletes its table without keeping it.
    ~SymbolTables();
} g_symbolTables;
// A plain bool outside the struct, so it can still be read after g_symbolTables has been
// destroyed.
bool g_symbolTablesGone = false;

SymbolTables::~SymbolTables() {
    // Moves the table in use into kept when it can be kept, and deletes it otherwise, so clearing
    // kept leaves none behind. Once the flag is up, unloadSymbols no longer touches this object.
    oxCScript::unloadSymbols();
    kept.clear();
    g_symbolTablesGone = true;
}

// Remembers a text in a fixed buffer; false (buffer emptied) when it does not fit.
bool remember(char* dst, const char* src) {
    const size_t n = std::strlen(src);
    if (n > size_t(oxCFile::kMaxName)) {
        dst[0] = 0;
        return false;
    }
    std::memcpy(dst, src, n + 1);
    return true;
}

// Splits the data into header lines: a line ends at a line feed; 0xFF or the end of the data
// ends the file; a line keeps its first 79 bytes.
class HeaderLines {
  public:
    // Holds the caller's pointer without copying, so the bytes must stay in place while lines are
    // read.
    HeaderLines(const unsigned char* bytes, int count) : data(bytes), size(count) {}
    // The line buffer must hold 80 bytes. Bytes beyond the 79th are read and dropped, so the next
    // call starts at the next line. Text standing before a 0xFF is still returned as a line, and
    // an empty line returns true.
    bool next(char* line) {
        if (done || pos >= size) {
            done = true;
            return false;
        }
        int n = 0;
        while (pos < size) {
            const unsigned char b = data[pos];
            if (b == 0xFF) {
                done = true;
                break;
            }
            ++pos;
            if (b == '\n')
                break;
            if (n < 79)
                line[n++] = char(b);
        }
        line[n] = 0;
        return true;
    }

  private:
    const unsigned char* data;
    int size;
    int pos = 0;
    bool done = false;
};

bool parseVersion(const char* line, int& version) {
    const char* v = std::strstr(line, "Version");
    if (!v)
        return false;
    const char* p = v + 7;
    char* end = nullptr;
    errno = 0;
    // Base 0 takes the notations of C: 0x10 is 16 and 010 is 8. The version is written only when a
    // number follows and fits in an int.
    const long long value = std::strtoll(p, &end, 0);
    if (end == p || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return false;
    version = int(value);
    return true;
}

// Written byte by byte, lowest first, so the file is the same whatever the byte order of the
// machine.
void putLE32(unsigned char* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

uint32_t getLE32(const unsigned char* p) {
    // Each byte is widened to unsigned before the shift, as shifting a promoted int by 24 could
    // reach its sign bit.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

// ---- symbol headers ------------------------------------------------------------------------

bool oxCScript::loadSymbols(const char* file, const char* prefix, int version) {
    if (!file || !prefix)
        return false;
    // Only a table with symbols in it is reused here; after a header without any, num_symbols is 0
    // and the file is read again.
    if (num_symbols > 0 && std::strcmp(file, last_symbols_filename) == 0 &&
        std::strcmp(prefix, last_symbols_prefix) == 0)
        return true;
    // Comes before the file is opened, so a load that fails leaves no symbols at all. It also puts
    // the old table among the kept ones, where the search below can find it again.
    unloadSymbols();

    oxCFile f;
    if (!f.open(file, oxFILE_MEMORY))
        return false;
    if (oxCFile::use_encryption)
        f.decryptBuffer();

    SymbolTables& tables = g_symbolTables;
    if (KeptSymbols* kept =
            g_symbolTablesGone ? nullptr : tables.keptFor(f.getData(), f.getSize(), prefix)) {
        // A kept table of the wrong version stays in the list and nothing is loaded.
        if (version >= 0 && version != kept->headerVersion)
            return false;
        // The move must come before the erase, since kept points into the vector being shortened.
        tables.loaded = std::move(*kept);
        tables.kept.erase(tables.kept.begin() + (kept - tables.kept.data()));
        // Ownership passes to the raw pointer; the bytes and prefix stay in loaded, so that
        // unloading can pair them with the table again.
        symbol_table = tables.loaded.table.release();
        num_symbols = symbol_table->getCount();
        if (!remember(last_symbols_filename, file) || !remember(last_symbols_prefix, prefix))
            last_symbols_filename[0] = last_symbols_prefix[0] = 0;
        return true;
    }

    char line[80];
    int headerVersion = -1;
    int count = 0;
    {
        // A first pass finds the version and whether the prefix occurs, so that no table is made
        // for a header that is then refused. When several #define lines hold a version, the last
        // one counts.
        HeaderLines lines(f.getData(), f.getSize());
        while (lines.next(line)) {
            int v;
            if (std::strstr(line, "#define") && parseVersion(line, v))
                headerVersion = v;
            if (std::strstr(line, prefix))
                ++count;
        }
    }
    // A negative version accepts any header. A header without a version has -1 here and so fails
    // every version asked for.
    if (version >= 0 && version != headerVersion) {
        num_symbols = 0;
        return false;
    }
    // A header without the prefix counts as loaded though there is no table: id2symbol then gives
    // null and symbol2id gives -1.
    if (count == 0) {
        remember(last_symbols_filename, file);
        remember(last_symbols_prefix, prefix);
        return true;
    }

    symbol_table = new oxCNameTable;
    const size_t prefixLength = std::strlen(prefix);
    HeaderLines lines(f.getData(), f.getSize());
    while (lines.next(line)) {
        // One symbol is taken per line, from the letters after the prefix's first place in it.
        // With prefix "SYM_", the line "#define SYM_Open 3" gives "open". The 3 is not read: the
        // id is the number of symbols before it, so the order of the lines decides.
        const char* at = std::strstr(line, prefix);
        if (!at)
            continue;
        char name[oxScriptSymbol::kMaxText + 1];
        int n = 0;
        for (const char* p = at + prefixLength; isLetter(*p); ++p) {
            if (n < oxScriptSymbol::kMaxText)
                name[n++] = (*p >= 'A' && *p <= 'Z') ? char(*p - 'A' + 'a') : *p;
        }
        name[n] = 0;
        if (symbol_table->add(name) < 0) {
            // loaded has no bytes yet at this point, so the half-filled table is deleted and not
            // kept.
            unloadSymbols();
            return false;
        }
    }
    num_symbols = symbol_table->getCount();
    // Filled only once the whole table is built, as bytes in loaded mark the table as one worth
    // keeping.
    if (!g_symbolTablesGone) {
        tables.loaded.bytes.assign(f.getData(), f.getData() + f.getSize());
        tables.loaded.prefix = prefix;
        tables.loaded.headerVersion = headerVersion;
    }
    // A table whose file or prefix cannot be remembered is simply read again next time.
    if (!remember(last_symbols_filename, file) || !remember(last_symbols_prefix, prefix))
        last_symbols_filename[0] = last_symbols_prefix[0] = 0;
    return true;
}

void oxCScript::unloadSymbols() {
    if (g_symbolTablesGone) {
        delete symbol_table;
    } else {
        SymbolTables& tables = g_symbolTables;
        // The table goes to the end of the list and the front one is dropped when four are held,
        // so the one unloaded longest ago goes first.
        if (symbol_table && !tables.loaded.bytes.empty()) {
            tables.loaded.table.reset(symbol_table);
            if (tables.kept.size() == kKeptTables)
                tables.kept.erase(tables.kept.begin());
            tables.kept.push_back(std::move(tables.loaded));
        } else {
            delete symbol_table;
        }
        // The moved-from record is replaced by an empty one, so that nothing of it is taken for
        // the next table.
        tables.loaded = KeptSymbols();
    }
    symbol_table = nullptr;
    num_symbols = 0;
    last_symbols_filename[0] = 0;
    last_symbols_prefix[0] = 0;
}

const char* oxCScript::id2symbol(int id) {
    if (!symbol_table || id < 0 || id >= num_symbols)
        return nullptr;
    // The text returned belongs to the table, so it is valid only until the symbols are unloaded.
    const oxScriptSymbol* s = symbol_table->entryAt(id);
    return s ? s->text : nullptr;
}

int oxCScript::symbol2id(const char* name) {
    // Names were lower-cased when loaded and the search is exact, so a name with capitals is not
    // found.
    return symbol_table && name ? symbol_table->find(name) : -1;
}

// ---- opening -------------------------------------------------------------------------------

oxCScript::oxCScript() : cursor(word) {
    word[0] = 0;
    string[0] = 0;
}

oxCScript::~oxCScript() {
    // The table is shared, so the end of one script unloads it for the others too; symbols have to
    // be loaded again before more are read or written by name.
    unloadSymbols();
    close();
}

void oxCScript::close() {
    file.close();
    binary = false;
    pos = 0;
    word[0] = 0;
    cursor = word;
    // With the word empty and the end set, a text read returns the end token instead of touching
    // the file. openRead and openWrite call close first to start from this state.
    at_end = true;
    token_type = oxTOKEN_END;
}

bool oxCScript::openRead(const char* name, bool raw) {
    close();
    // The length is checked before anything is opened, as the copy made below has room for
    // kMaxName characters.
    if (!name || std::strlen(name) > size_t(oxCFile::kMaxName))
        return false;
    bool descramble = false;
    if (!oxCFile::use_encryption || raw) {
        if (!file.open(name, oxFILE_MEMORY))
            return false;
    } else {
        // A binary twin of a text script is used as it is, never scrambled.
        char copy[oxCFile::kMaxName + 1];
        std::memcpy(copy, name, std::strlen(name) + 1);
        for (char* p = copy; *p; ++p)
            if (*p >= 'A' && *p <= 'Z')
                *p = char(*p - 'A' + 'a');
        // "Tank.OXS" is lower-cased and tried as "tank.oxb". Only the copy is changed, so when
        // there is no such file the name as given is opened and descrambled.
        char* ext = std::strstr(copy, ".oxs");
        bool opened = false;
        if (ext) {
            ext[3] = 'b';
            opened = file.open(copy, oxFILE_MEMORY);
        }
        if (!opened) {
            if (!file.open(name, oxFILE_MEMORY))
                return false;
            descramble = true;
        }
    }
    if (descramble)
        file.decryptBuffer();

    const unsigned char* data = file.getData();
    const int size = file.getSize();
    // Looked at after descrambling, so the content and not the file name decides which reader is
    // used. Reading then starts behind the four bytes of the mark.
    binary = size > 3 && std::memcmp(data, kBinaryMagic, 4) == 0;
    pos = binary ? 4 : 0;
    line = 1;
    word_line = 0;
    at_end = false;
    word[0] = 0;
    cursor = word;
    token_type = oxTOKEN_END;
    // Text is read through a buffered word, so the first one is fetched here; binary tokens come
    // straight from the data.
    if (!binary)
        readLine();
    return true;
}

bool oxCScript::openWrite(const char* name, bool asBinary) {
    close();
    if (!file.open(name, oxFILE_WRITE))
        return false;
    binary = asBinary;
    depth = 0;
    in_list = false;
    list_items = 0;
    // The mark has to be the first thing in the file, as openRead tells the two forms apart by it.
    if (binary && file.write(kBinaryMagic, 4) != 4) {
        close();
        return false;
    }
    return true;
}

// ---- text reading --------------------------------------------------------------------------

void oxCScript::readLine() {
    // Fetches one word and not a whole line: it stops at white space once a character is stored,
    // or at a line feed. A blank or comment line gives an empty word, which readTextToken skips by
    // calling again.
    if (binary || at_end)
        return;
    const unsigned char* data = file.getData();
    const int size = file.getSize();
    int n = 0;
    bool quoted = false;
    bool comment = false;
    for (;;) {
        // The end is only noted here; a word gathered before it is still handed out.
        if (pos >= size || data[pos] == 0xFF) {
            at_end = true;
            break;
        }
        const unsigned char b = data[pos++];
        if (b == '\n') {
            ++line;
            break;
        }
        if (comment)
            continue;
        // Follows the current line until the first character is stored, so it ends as the line on
        // which the word starts.
        if (n == 0)
            word_line = line;
        // Inside quotes spaces, semicolons and high bytes are kept. A line feed was handled above,
        // so a string cannot run on into the next line.
        if (quoted) {
            word[n++] = char(b);
            if (b == '"')
                quoted = false;
        } else if (b == ';') {
            comment = true;
        } else if (b == '"') {
            word[n++] = char(b);
            // Outside quotes a byte from 128 up falls through to the last branch and separates
            // words like white space.
            quoted = true;
        } else if (b > 32 && b < 128) {
            word[n++] = char(b);
        } else if (n > 0) {
            break; // white space ends a word once it has begun
        }
        if (n == kWordSize - 1) {
            // Only the last part of an over-long word survives.
            n = 0;
            quoted = false;
            comment = false;
        }
    }
    word[n] = 0;
    cursor = word;
}

oxTokenType oxCScript::readNumberToken() {
    const char* p = cursor;
    const char* end = p + std::strlen(p);
    const char* s = p;
    // from_chars takes no leading plus, so it is stepped over. A second sign, as in "+-5", moves s
    // to the end and the token is refused.
    if (*s == '+') {
        ++s;
        if (*s == '+' || *s == '-')
            s = end; // not a number
    }
    float value = 0.0f;
    bool ok = false;
    whole_exact = false;
    if (s < end) {
        auto r = std::from_chars(s, end, value, std::chars_format::general);
        if (r.ec == std::errc()) {
            // from_chars also accepts spellings such as "-inf" and "-nan", which must not get
            // through as numbers.
            ok = std::isfinite(value);
            // A number spelt as an integer also keeps its exact value, which the float does
            // not hold beyond 24 bits.
            long long whole_value = 0;
            auto ri = std::from_chars(s, end, whole_value);
            // Both parses must end at the same place: in "12.5" the integer one stops at the
            // point, so the value is not whole. For 16777217 the float becomes 16777216 while
            // whole keeps the exact number.
            if (ri.ec == std::errc() && ri.ptr == r.ptr && whole_value >= INT_MIN &&
                whole_value <= INT_MAX) {
                whole = int32_t(whole_value);
                whole_exact = true;
            }
        } else if (r.ec == std::errc::result_out_of_range) {
            // Too small for a float reads as zero; too large is no number.
            double d = 0.0;
            // Parsed again as a double to tell the two cases apart: 1e-50 is below 1 and reads as
            // 0, while 1e50 is refused. 1e-400 is beyond a double as well and is decided by its
            // exponent.
            auto rd = std::from_chars(s, end, d, std::chars_format::general);
            if (rd.ec == std::errc() && std::fabs(d) < 1.0) {
                value = float(d);
                ok = true;
            } else if (rd.ec == std::errc::result_out_of_range && r.ptr > s) {
                // A double underflows only for tiny values: look at the exponent's sign.
                const char* e = std::strpbrk(s, "eE");
                ok = e && e < r.ptr && e[1] == '-';
                value = 0.0f;
            }
        }
    }
    if (!ok) {
        // One character is passed even on failure, so a caller that reads on always makes
        // progress.
        ++cursor;
        return token_type = oxTOKEN_UNKNOWN;
    }
    number = value;
    // The parse ran on s and left the cursor at the start of the token, so it is moved over the
    // number here, a leading plus included.
    while (isNumberChar(*cursor))
        ++cursor;
    return token_type = oxTOKEN_NUMBER;
}

oxTokenType oxCScript::readTextToken() {
    for (;;) {
        // The end counts only once the buffered word is used up, so the last word of the file
        // still gives its tokens.
        while (*cursor == 0) {
            if (at_end)
                return token_type = oxTOKEN_END;
            readLine();
        }
        const char c = *cursor;
        // Commas separate values and carry no meaning of their own, so "1,2" reads like "1 2".
        if (c == ',') {
            ++cursor;
            continue;
        }
        if (c == '(') {
            ++cursor;
            return token_type = oxTOKEN_OPEN;
        }
        if (c == ')') {
            ++cursor;
            return token_type = oxTOKEN_CLOSE;
        }
        if (c == '"') {
            ++cursor;
            int n = 0;
            // Text beyond the buffer is dropped but the cursor still goes on to the closing quote.
            // A string left open ends with the word.
            while (*cursor && *cursor != '"') {
                if (n < kStringSize - 1)
                    string[n++] = *cursor;
                ++cursor;
            }
            string[n] = 0;
            if (*cursor == '"')
                ++cursor;
            return token_type = oxTOKEN_STRING;
        }
        if (isLetter(c)) {
            const char* start = cursor;
            while (isLetter(*cursor))
                ++cursor;
            // The run of letters is looked up as it stands, with no change of case, and the table
            // holds lower-case names. Without a table no word is a symbol, and an unknown one is
            // passed as a whole.
            const int id = symbol_table ? symbol_table->find(start, size_t(cursor - start)) : -1;
            if (id >= 0) {
                symbol = id;
                return token_type = oxTOKEN_SYMBOL;
            }
            return token_type = oxTOKEN_UNKNOWN;
        }
        // Must come before the number branch, which would read this text as -1. Zeros behind it,
        // as in "-1.#IND00", belong to the same number.
        if (std::strncmp(cursor, "-1.#IND", 7) == 0) {
            cursor += 7;
            while (*cursor == '0')
                ++cursor;
            number = 0.0f;
            whole_exact = false;
            return token_type = oxTOKEN_NUMBER;
        }
        if (c == '+' || c == '-' || isDigit(c))
            return readNumberToken();
        ++cursor;
        return token_type = oxTOKEN_UNKNOWN;
    }
}

// ---- binary reading ------------------------------------------------------------------------

bool oxCScript::readBytes(void* dst, int n) {
    // Compares with the bytes left, so a value cut off by the end of the data consumes nothing.
    if (n > file.getSize() - pos)
        return false;
    std::memcpy(dst, file.getData() + pos, size_t(n));
    pos += n;
    return true;
}

bool oxCScript::readBinaryId(int& value) {
    const unsigned char* data = file.getData();
    const int size = file.getSize();
    if (pos >= size)
        return false;
    int b = data[pos++];
    // Bytes 0 to 6 are the markers -7 to -1, and byte 7 is id 0. From 255 up, bytes of 255 are
    // added until a smaller one ends the number: 255, 52 gives 255 + 52 - 7 = 300.
    if (b < 7) {
        value = b - 7;
        return true;
    }
    int64_t sum = 0;
    while (b == 255) {
        sum += 255;
        if (sum > INT_MAX || pos >= size)
            return false; // cut off, or an id beyond any table
        b = data[pos++];
    }
    sum += b - 7;
    if (sum > INT_MAX)
        return false;
    value = int(sum);
    return true;
}

oxTokenType oxCScript::readBinaryToken() {
    int code;
    // Data that stops short, here or inside a value below, comes back as the end token.
    if (!readBinaryId(code))
        return token_type = oxTOKEN_END;
    if (code >= 0) {
        symbol = code;
        return token_type = oxTOKEN_SYMBOL;
    }
    switch (code) {
    case kCloseMarker:
        return token_type = oxTOKEN_CLOSE;
    case kOpenMarker:
        return token_type = oxTOKEN_OPEN;
    case kStringMarker: {
        const unsigned char* data = file.getData();
        const int size = file.getSize();
        const unsigned char* zero =
            static_cast<const unsigned char*>(std::memchr(data + pos, 0, size_t(size - pos)));
        if (!zero)
            return token_type = oxTOKEN_END;
        const int length = int(zero - (data + pos));
        // Only the copy is cut to the buffer; pos passes the whole text and its zero, so the next
        // token is read from the right place.
        const int kept = length < kStringSize - 1 ? length : kStringSize - 1;
        std::memcpy(string, data + pos, size_t(kept));
        string[kept] = 0;
        pos += length + 1;
        return token_type = oxTOKEN_STRING;
    }
    case kFloatMarker: {
        unsigned char b[4];
        if (!readBytes(b, 4))
            return token_type = oxTOKEN_END;
        const uint32_t bits = getLE32(b);
        float f;
        // Copies the bit pattern, as a cast would convert the integer's value instead.
        std::memcpy(&f, &bits, 4);
        // An undefined or infinite value reads as 0, as the text form's "-1.#IND" does.
        number = std::isfinite(f) ? f : 0.0f;
        whole_exact = false;
        return token_type = oxTOKEN_NUMBER;
    }
    case kInt32Marker: {
        unsigned char b[4];
        if (!readBytes(b, 4))
            return token_type = oxTOKEN_END;
        return setWhole(int32_t(getLE32(b)));
    }
    case kInt16Marker: {
        unsigned char b[2];
        if (!readBytes(b, 2))
            return token_type = oxTOKEN_END;
        // Put together unsigned, then taken as signed: the bytes 0xFE 0xFF make 0xFFFE, which is
        // -2.
        return setWhole(int16_t(uint16_t(b[0] | b[1] << 8)));
    }
    default: { // kInt8Marker
        int8_t v;
        if (!readBytes(&v, 1))
            return token_type = oxTOKEN_END;
        return setWhole(v);
    }
    }
}

// ---- reading -------------------------------------------------------------------------------

oxTokenType oxCScript::readTokenType() {
    // Without an open file there are no data to read, so the end is reported in either form.
    if (!file.isOpen())
        return token_type = oxTOKEN_END;
    return binary ? readBinaryToken() : readTextToken();
}

oxTokenType oxCScript::setWhole(int32_t value) {
    // The float may be rounded for large values; whole_exact makes readInt use the integer
    // instead.
    number = float(value);
    whole = value;
    whole_exact = true;
    return token_type = oxTOKEN_NUMBER;
}

int oxCScript::readInt() const {
    if (whole_exact)
        return whole;
    // As a float this limit is 2147483648, so the two tests catch the values that a cast to int
    // could not hold. What remains is cut towards zero: -2.7 gives -2.
    if (number >= 2147483647.0f)
        return INT_MAX;
    if (number <= -2147483648.0f)
        return INT_MIN;
    return int(number);
}

// Reads up to the parenthesis that matches the first one: in "(1 (2 3) 4)" the level goes 1, 2, 1,
// 0. On failure the tokens read so far stay consumed.
bool oxCScript::stepOverParameterList() {
    if (readTokenType() != oxTOKEN_OPEN)
        return false;
    int level = 1;
    while (level > 0) {
        switch (readTokenType()) {
        case oxTOKEN_OPEN:
            ++level;
            break;
        case oxTOKEN_CLOSE:
            --level;
            break;
        case oxTOKEN_END:
        case oxTOKEN_UNKNOWN:
            return false;
        default:
            break;
        }
    }
    return true;
}

// ---- writing -------------------------------------------------------------------------------

bool oxCScript::put(const char* text, int length) {
    // An empty piece succeeds without a write, as for the text of an empty string.
    return length == 0 || file.write(text, length) == length;
}

bool oxCScript::put(const char* text) {
    return put(text, int(std::strlen(text)));
}

bool oxCScript::putTabs() {
    static const char tabs[16] = {'\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t',
                                  '\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t'};
    // Written in pieces of up to 16: a depth of 20 takes 16 tabs and then 4.
    for (int left = depth; left > 0; left -= 16)
        if (!put(tabs, left < 16 ? left : 16))
            return false;
    return true;
}

bool oxCScript::putListSeparator() {
    // A comma goes before each item but the first; the caller raises list_items after it.
    return list_items > 0 ? put(",", 1) : true;
}

// A value of the text form: in a list after a comma, else after the indentation.
bool oxCScript::putValueText(const char* text, int length) {
    if (in_list) {
        if (!putListSeparator())
            return false;
        ++list_items;
    } else if (!putTabs()) {
        return false;
    }
    return put(text, length);
}

bool oxCScript::putIntValue(int value) {
    if (binary) {
        unsigned char b[4];
        // The smallest of three sizes is chosen, and the marker tells the reader which. 200 does
        // not fit in a signed byte, so it goes out as marker byte 1 followed by 0xC8 0x00.
        if (value >= -128 && value <= 127) {
            b[0] = uint8_t(int8_t(value));
            return writeBinaryId(kInt8Marker) && put(reinterpret_cast<char*>(b), 1);
        }
        if (value >= -32768 && value <= 32767) {
            const uint16_t v = uint16_t(int16_t(value));
            b[0] = uint8_t(v);
            b[1] = uint8_t(v >> 8);
            return writeBinaryId(kInt16Marker) && put(reinterpret_cast<char*>(b), 2);
        }
        putLE32(b, uint32_t(value));
        return writeBinaryId(kInt32Marker) && put(reinterpret_cast<char*>(b), 4);
    }
    char text[16];
    const int n = std::snprintf(text, sizeof text, "%i", value);
    return putValueText(text, n);
}

bool oxCScript::putFloatValue(float value, int decimals) {
    if (!std::isfinite(value))
        value = 0.0f; // a script never holds an undefined number
    if (binary) {
        unsigned char b[4];
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        putLE32(b, bits);
        return writeBinaryId(kFloatMarker) && put(reinterpret_cast<char*>(b), 4);
    }
    // With at most 30 decimals the largest float needs a sign, 39 digits, a point and 30 decimals,
    // 71 characters in all, which fits the text buffer.
    if (decimals < 0)
        decimals = 0;
    if (decimals > 30)
        decimals = 30;
    char format[16];
    // Builds the format for the second call: 3 decimals give "%.3f".
    std::snprintf(format, sizeof format, "%%.%if", decimals);
    char text[96];
    const int n = std::snprintf(text, sizeof text, format, double(value));
    if (n < 0 || n >= int(sizeof text))
        return false;
    return putValueText(text, n);
}

bool oxCScript::putStringValue(const char* text) {
    // Cut to what the reader's string buffer holds, so a text written is not shortened again when
    // read.
    const int n = int(strnlen(text, kStringSize - 1));
    // put("", 1) writes the closing zero that readBinaryToken searches for.
    if (binary)
        return writeBinaryId(kStringMarker) && put(text, n) && put("", 1);
    // The text form has no escapes: a double quote would end the string, a line feed the
    // line, and the byte 255 the data. Such a text is refused rather than written unreadable.
    for (int i = 0; i < n; ++i) {
        // char may be signed, and a plain comparison with 0xFF would then never match.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\n' || c == 0xFF) {
            oxCoreError("oxCScript::writeString : the text form cannot hold \"%.*s\" (a double "
                        "quote, a line feed or the byte 255)",
                        n, text);
            return false;
        }
    }
    if (in_list) {
        if (!putListSeparator())
            return false;
        ++list_items;
    } else if (!putTabs()) {
        return false;
    }
    return put("\"", 1) && put(text, n) && put("\"", 1);
}

bool oxCScript::writeBinaryId(int value) {
    // Widened first, so that the largest ints do not overflow. Values below -7 have no code and
    // are refused.
    int64_t c = int64_t(value) + 7;
    if (c < 0)
        return false;
    unsigned char buf[64];
    int n = 0;
    while (c > 254) {
        buf[n++] = 255;
        c -= 255;
        // Flushed one short of full, which leaves room for the last byte.
        if (n == int(sizeof buf) - 1) {
            if (!put(reinterpret_cast<char*>(buf), n))
                return false;
            n = 0;
        }
    }
    // This byte is written even when it is 0: id 248 makes 255, which goes out as 255, 0, and
    // without the 0 the reader would go on into the next token.
    buf[n++] = uint8_t(c);
    return put(reinterpret_cast<char*>(buf), n);
}

bool oxCScript::writeSymbol(int id) {
    // The binary form stores the number and needs no table; the text form needs the symbols loaded
    // to find the name.
    if (binary)
        return id >= 0 && writeBinaryId(id);
    const char* name = id2symbol(id);
    if (!name) {
        oxCoreError("oxCScript::writeSymbol : unknown symbol");
        return false;
    }
    return putValueText(name, int(std::strlen(name)));
}

bool oxCScript::writeInt(int value) {
    return putIntValue(value);
}

bool oxCScript::writeFloat(float value, int decimals) {
    return putFloatValue(value, decimals);
}

bool oxCScript::writeString(const char* format, ...) {
    if (!format)
        return false;
    char text[kStringSize];
    va_list args;
    va_start(args, format);
    // A result too long for the buffer is cut and written, not refused. The format follows printf,
    // so a percent sign in it has to be doubled.
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0)
        return false;
    return putStringValue(text);
}

bool oxCScript::writeBegin() {
    if (binary)
        return writeBinaryId(kOpenMarker);
    // Text values now go on lines of their own, one tab deeper until the matching writeEnd.
    in_list = false;
    ++depth;
    return put(" (\n", 3);
}

bool oxCScript::writeBeginList() {
    if (binary)
        return writeBinaryId(kOpenMarker);
    // Values up to the closing call share this line, parted by commas; the depth stays as it is.
    in_list = true;
    list_items = 0;
    return put("(", 1);
}

bool oxCScript::writeEnd() {
    if (binary)
        return writeBinaryId(kCloseMarker);
    // A list closes on its own line and leaves the depth alone, because writeBeginList did not
    // raise it.
    if (in_list) {
        in_list = false;
        return put(")\n", 2);
    }
    // The parenthesis is indented like the contents of the block, since the depth is lowered only
    // afterwards.
    const bool ok = putTabs() && put(")\n", 2);
    --depth;
    return ok;
}

// Closes a list only and never changes the depth, so it must pair with writeBeginList and not with
// writeBegin.
bool oxCScript::endInlineList() {
    if (binary)
        return writeBinaryId(kCloseMarker);
    in_list = false;
    return put(")\n", 2);
}

// A keyword with its values on one line: "keyword (values)".
template <class WriteValues> bool oxCScript::writeSymbolWith(int id, WriteValues values) {
    if (!writeSymbol(id) || !writeBeginList())
        return false;
    // The result is held back so that the list is closed even when a value fails; otherwise the
    // values after it would be written as part of this list.
    const bool ok = values();
    return endInlineList() && ok;
}

bool oxCScript::writeSymbolWithSymbol(int id, int valueId) {
    // Inside the list writeSymbol puts its name without indentation, giving "keyword (name)".
    return writeSymbolWith(id, [&] { return writeSymbol(valueId); });
}

bool oxCScript::writeSymbolWithInt(int id, int value) {
    return writeSymbolWith(id, [&] { return putIntValue(value); });
}

bool oxCScript::writeSymbolWithFloat(int id, float value, int decimals) {
    return writeSymbolWith(id, [&] { return putFloatValue(value, decimals); });
}

bool oxCScript::writeSymbolWithString(int id, const char* text) {
    // Null is written as an empty string. The text is no format here, so percent signs go out
    // unchanged, unlike in writeString.
    return writeSymbolWith(id, [&] { return putStringValue(text ? text : ""); });
}

bool oxCScript::writeSymbolWithColour(int id, const oxCColour& colour) {
    return writeSymbolWith(id, [&] {
        // The && chain writes red, green and blue in that order and stops at the first failure.
        return putIntValue(colour.getRed()) && putIntValue(colour.getGreen()) &&
               putIntValue(colour.getBlue());
    });
}

bool oxCScript::writeSymbolWithVector2d(int id, const oxCVector2d& v, int decimals) {
    return writeSymbolWith(
        id, [&] { return putFloatValue(v.x, decimals) && putFloatValue(v.y, decimals); });
}

bool oxCScript::writeSymbolWithVector3d(int id, const oxCVector3d& v, int decimals) {
    return writeSymbolWith(id, [&] {
        // As with colours, the order of the chain is the order in the file.
        return putFloatValue(v.x, decimals) && putFloatValue(v.y, decimals) &&
               putFloatValue(v.z, decimals);
    });
}

// ---- errors and messages -------------------------------------------------------------------

bool oxCScript::setError(oxScriptError code) {
    error = code;
    // Called at each level, also at the one that ignores errors, and after the code is stored. The
    // level decides only the result: none gives false, severe gives true for codes from 4 up, and
    // the others give true.
    if (error_callback)
        error_callback("Script Error");
    switch (error_level) {
    case oxSCRIPTLEVEL_NONE:
        return false;
    case oxSCRIPTLEVEL_SEVERE:
        return int(code) >= 4;
    default:
        return true;
    }
}

void oxCScript::printMessage(const char* format, ...) {
    if (!message_callback || !format)
        return;
    va_list args;
    va_start(args, format);
    // Cut to 255 characters in a buffer shared by all scripts, so a callback that needs the text
    // later must copy it.
    std::vsnprintf(g_messageBuffer, sizeof g_messageBuffer, format, args);
    va_end(args);
    message_callback(g_messageBuffer);
}
