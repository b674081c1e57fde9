// The token script format in which every persistent object is stored: a tree of keywords, each
// followed by a parenthesised list of values or of further keywords, in a text form and a
// binary form ('O','X','B',0) that carry the same tokens. Keywords are symbol ids given by a
// symbol header of "#define" lines loaded at run time; the text form spells each id by its
// name there. oxCScriptedObject is the interface of every persistent class; oxCScript is one
// open script, reader or writer.
#pragma once

#include "oxfile.h"

#include <cstdint>

class oxCColour;
class oxCNameTable;
class oxCScript;
class oxCVector2d;
class oxCVector3d;

// The base of every class stored in scripts.
class oxCScriptedObject {
  public:
    // Reads this object's block; true on success.
    virtual bool readScript(oxCScript* script) = 0;
    // Writes this object's keyword and block; true on success.
    virtual bool writeScript(oxCScript* script) = 0;

  protected:
    oxCScriptedObject() = default;
    oxCScriptedObject(const oxCScriptedObject&) = default;
    oxCScriptedObject& operator=(const oxCScriptedObject&) = default;
    // Not virtual: objects are never deleted through this base.
    ~oxCScriptedObject() = default;
};

enum oxTokenType {
    oxTOKEN_END = 0,    // end of the data, or any read failure
    oxTOKEN_SYMBOL = 1, // keyword or symbolic value: readSymbol
    oxTOKEN_NUMBER = 2, // readInt / readFloat
    oxTOKEN_STRING = 3, // readString
    oxTOKEN_OPEN = 4,   // '('
    oxTOKEN_CLOSE = 5,  // ')'
    oxTOKEN_UNKNOWN = 6 // a word that is no symbol, or a character that starts no token
};

enum oxScriptError {
    oxSCRIPTERROR_NONE = 0,
    oxSCRIPTERROR_VALUE = 2,   // a symbolic value that the keyword does not accept
    oxSCRIPTERROR_KEYWORD = 3, // a keyword that the reading class does not know
    oxSCRIPTERROR_TOKEN = 5    // neither a keyword nor ')' where one was expected
};

enum oxScriptErrorLevel {
    oxSCRIPTLEVEL_NONE = 0,   // no error stops reading
    oxSCRIPTLEVEL_SEVERE = 1, // codes of 4 and above stop reading
    oxSCRIPTLEVEL_ALL = 2     // every error stops reading
};

typedef void (*oxScriptCallback)(const char*);

class oxCScript {
  public:
    static constexpr int kWordSize = 2048;   // the word buffer: 2047 characters and a zero
    static constexpr int kStringSize = 1024; // strings: 1023 characters and a zero

    oxCScript();
    // Unloads the symbol table (every user loads it again before its next script), then
    // closes the file.
    virtual ~oxCScript();
    // A script owns its file: it is not copied.
    oxCScript(const oxCScript&) = delete;
    oxCScript& operator=(const oxCScript&) = delete;

    // Symbol headers. version < 0 accepts any version.
    static bool loadSymbols(const char* file, const char* prefix, int version);
    static void unloadSymbols();
    static int getNumSymbols() { return num_symbols; }
    // The id of a name in the loaded table, or -1.
    static int symbol2id(const char* name);

    // raw: the file is never scrambled (files the system writes itself).
    bool openRead(const char* name, bool raw);
    bool openWrite(const char* name, bool binary);
    void close();
    bool isOpen() const { return file.isOpen(); }
    bool isBinary() const { return binary; }
    const char* getFilename() const { return file.getFilename(); }

    void setUserPtr(void* p) { user = p; }
    void* getUserPtr() const { return user; }

    // Reading.
    oxTokenType readTokenType();
    int readSymbol() const { return symbol; }
    // The number truncated toward zero (limited to the int range). A number spelt or stored as
    // an integer reads back exactly, also beyond the 24 bits that the float holds.
    int readInt() const;
    float readFloat() const { return number; }
    const char* readString() const { return string; }
    bool stepOverParameterList();
    // The line (from 1) of the text form on which the last token read stands; 0 for the
    // binary form, which has no lines.
    int getLine() const { return binary ? 0 : word_line; }

    // Writing; each returns true when everything was written. In the text form a string that
    // holds a double quote, a line feed or the byte 255 cannot be read back: it is refused
    // (false, reported through the core error callback) and nothing of it is written.
    bool writeSymbol(int id);
    bool writeInt(int value);
    bool writeFloat(float value, int decimals);
    bool writeString(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool writeBegin();
    bool writeBeginList();
    bool writeEnd();
    bool writeSymbolWithSymbol(int id, int valueId);
    bool writeSymbolWithInt(int id, int value);
    bool writeSymbolWithFloat(int id, float value, int decimals);
    bool writeSymbolWithString(int id, const char* text);
    bool writeSymbolWithColour(int id, const oxCColour& colour);
    bool writeSymbolWithVector2d(int id, const oxCVector2d& v, int decimals);
    bool writeSymbolWithVector3d(int id, const oxCVector3d& v, int decimals);

    // Errors and messages. setError answers whether reading must stop.
    bool setError(oxScriptError code);
    void setErrorLevel(oxScriptErrorLevel level) { error_level = level; }
    oxScriptErrorLevel getErrorLevel() const { return error_level; }
    oxScriptError getError() const { return error; }
    void setErrorCallback(oxScriptCallback fn) { error_callback = fn; }
    void setMessageCallback(oxScriptCallback fn) { message_callback = fn; }
    // Formats at most 255 characters for the message callback; nothing without one.
    void printMessage(const char* format, ...) __attribute__((format(printf, 2, 3)));

  private:
    static const char* id2symbol(int id);

    // Text form.
    void readLine();
    oxTokenType readTextToken();
    oxTokenType readNumberToken();
    // Binary form.
    oxTokenType readBinaryToken();
    bool readBinaryId(int& value);
    bool writeBinaryId(int value);
    bool readBytes(void* dst, int n);
    // A number token of an integer payload.
    oxTokenType setWhole(int32_t value);

    bool put(const char* text, int length);
    bool put(const char* text);
    bool putTabs();
    bool putListSeparator();
    bool putValueText(const char* text, int length);
    bool putStringValue(const char* text);
    bool putFloatValue(float value, int decimals);
    bool putIntValue(int value);
    bool endInlineList();
    template <class WriteValues> bool writeSymbolWith(int id, WriteValues values);

    static int num_symbols;
    static oxCNameTable* symbol_table;
    static char last_symbols_filename[oxCFile::kMaxName + 1];
    static char last_symbols_prefix[oxCFile::kMaxName + 1];

    void* user = nullptr;
    oxCFile file;
    bool binary = false;
    int pos = 0;       // read position in the memory image
    int line = 1;      // the text form's line at pos
    int word_line = 0; // the line on which the current word began
    char word[kWordSize];
    const char* cursor;
    bool at_end = false;
    oxTokenType token_type = oxTOKEN_END;
    int symbol = 0;
    float number = 0.0f;
    int32_t whole = 0;        // the exact value of an integer number token
    bool whole_exact = false; // whether the last number token was an integer
    char string[kStringSize];
    int depth = 0;
    int list_items = 0;
    bool in_list = false;
    oxScriptError error = oxSCRIPTERROR_NONE;
    oxScriptErrorLevel error_level = oxSCRIPTLEVEL_ALL;
    oxScriptCallback error_callback = nullptr;
    oxScriptCallback message_callback = nullptr;
};
