// poCArchive: writes a graph of persistent objects and values into bytes, and reads it back.
// A persistent class's serialize passes each field through one of the serialize operations in
// a fixed order; the same code writes (loading false) and reads (loading true).
//
// Object pointers keep identity: every object is written once, with its class name and version,
// and later references to it (shared references, cycles) name it by number; reading makes each
// object again through the factory of its class name (poDynCreate.h). Function pointers are
// written under the name they were made known by (addFunction).
//
// The byte format (ours): the header "JXAR" and the format version (uint32), then the values in
// the order they were written, each behind a one-byte kind tag; little-endian throughout. A
// file archive is built in memory and written to the file only at close, through a temporary
// file that replaces the old one when complete.
//
// Reading checks every tag, length, count, class name, object number and reference class
// against what remains; the first fault fails the archive with a clear text (reported through
// poErr). A failed archive writes and reads nothing more: reads yield zero, empty or null, and
// serializeBase answers false, so that every class's serialize stops.
#pragma once

#include "eError.h"
#include "poPersistence.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class oxCPath;
class oxCVector3d;

namespace poNDynCreate {
class poCAbstractFactory;
}

class poCArchive {
  public:
    // The archive's error object: archive failures and the reports of default constructors
    // used outside a factory go here.
    static eCError poErr;

    static constexpr uint32_t kFormatVersion = 1;
    // Objects nested deeper than this (an object read while reading another, and so on) fail
    // the archive instead of the stack.
    static constexpr int kMaxDepth = 1000;
    // Longest class or function name accepted.
    static constexpr uint32_t kMaxNameLength = 255;

    poCArchive();
    virtual ~poCArchive();
    poCArchive(const poCArchive&) = delete;
    poCArchive& operator=(const poCArchive&) = delete;

    // A file archive. Reading takes the whole file and checks its header now; writing collects
    // the bytes until close. False (and reported) when the file cannot be read or is no archive.
    bool open(const char* fileName, bool loading);
    // Reading from bytes in memory (copied); false when they are no archive.
    bool openMemory(const void* data, size_t size);
    // Writing to memory; the bytes are in getBytes.
    void openMemory();
    // Ends the archive. Writing a file: the file is replaced by the complete archive, or left
    // as it was when the archive failed. Reading: bytes left unread fail the archive, and a
    // failed read deletes every object it made that nobody claimed (pointers the caller still
    // holds to those are void). True when the archive is sound.
    bool close();

    bool isOpen() const { return open_; }
    bool isLoading() const { return loading_; }
    bool isFailed() const { return failed_; }
    // The text of the first fault, "" while the archive is sound.
    const char* getError() const { return error_.c_str(); }
    const std::vector<unsigned char>& getBytes() const { return bytes_; }

    // Reading: true when count records of at least minBytesEach bytes can still follow; fails
    // the archive otherwise. For classes that allocate by a count before reading the records.
    bool checkCount(uint64_t count, uint64_t minBytesEach, const char* what);

    // Fails the archive with the given text (the first fault wins); for classes that find
    // their own data wrong.
    void fail(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // ---- values ----------------------------------------------------------------------------
    // Each returns true while the archive is sound; loading must match the archive's direction.
    virtual bool serialize(bool& value, bool loading);
    virtual bool serialize(unsigned char& value, bool loading);
    virtual bool serialize(signed char& value, bool loading);
    virtual bool serialize(int16_t& value, bool loading);
    virtual bool serialize(uint16_t& value, bool loading);
    virtual bool serialize(int32_t& value, bool loading);
    virtual bool serialize(uint32_t& value, bool loading);
    virtual bool serialize(int64_t& value, bool loading);
    virtual bool serialize(float& value, bool loading);
    // A C string, null allowed. Reading allocates the text with new[] (the caller owns it) and
    // does not free what the pointer held before.
    virtual bool serialize(char*& text, bool loading);
    // A raw block of count elements of elementSize bytes, stored as they are in memory.
    // Reading needs the same element size and count as were written.
    virtual bool serialize(void* data, uint32_t elementSize, uint32_t count, bool loading);
    // An embedded persistent object: its version and its own record, in place.
    virtual bool serialize(poCPersistence& object, bool loading);
    virtual bool serialize(oxCVector3d& vector, bool loading);
    // A path node's route and timing: its waypoints (positions and relative times), bank
    // amount, flags and animator settings (modes, frame step and rate, duration, phase, start
    // delay, duration change). Reading puts them into the given node only when the whole
    // record is sound; its name, transform and children are not part of it.
    virtual bool serialize(oxCPath& path, bool loading);

    // A pointer to a persistent object (null allowed). Reading resolves it to an object of
    // class T (or one derived from it) or fails.
    template <class T>
    requires std::is_base_of_v<poCPersistence, T>
    bool serialize(T*& object, bool loading) {
        poCPersistence* p = loading ? nullptr : object;
        const bool ok = serializeObject(p, loading, &isA<T>, typeid(T));
        if (loading)
            object = p ? dynamic_cast<T*>(p) : nullptr;
        return ok;
    }

    // An array of count pointers with its count; reading needs the same count.
    template <class T>
    requires std::is_base_of_v<poCPersistence, T>
    bool serialize(T** objects, uint32_t count, bool loading) {
        if (!beginPointerArray(count, loading))
            return false;
        for (uint32_t i = 0; i < count; ++i) {
            poCPersistence* p = loading ? nullptr : objects[i];
            serializeReference(p, loading, &isA<T>, typeid(T));
            if (loading)
                objects[i] = p ? dynamic_cast<T*>(p) : nullptr;
        }
        return !failed_;
    }

    // A function pointer, written under the name it was made known by; null allowed. Writing
    // an unknown function, or reading a name not made known (or made known for a function of
    // another type), fails.
    template <class F>
    requires std::is_function_v<F>
    bool serialize(F*& function, bool loading) {
        Function f = reinterpret_cast<Function>(function);
        const bool ok = serializeFunction(f, typeid(F*), loading);
        if (loading)
            function = reinterpret_cast<F*>(f);
        return ok;
    }
    // Makes a function known under a name. Making the same function known again under its
    // name changes nothing; another function under a known name fails the archive.
    template <class F>
    requires std::is_function_v<F>
    void addFunction(const char* name, F* function) {
        addFunctionEntry(name, reinterpret_cast<Function>(function), typeid(F*));
    }

    // The gate a derived class's serialize asks before its base class's serialize: true while
    // the archive is sound, false once it has failed.
    virtual bool serializeBase(poCPersistence& object, bool loading);

    // True the first time the archive meets the class name (class-wide data is written once
    // per archive), false afterwards.
    bool _isFirstSerialize(const char* className);

    // Reading: records that the object has its owner. A class that deletes objects it read
    // (an owning list, a class that owns a member by pointer) claims each of them, and the
    // caller claims the roots it read; a second claim of one object fails the archive and
    // answers false, so that a forged archive cannot make two owners delete one object.
    // Embedded objects belong to their enclosing object from the start. Null and writing: true.
    bool claim(poCPersistence* object);
    bool isClaimed(const poCPersistence* object) const;

    // An object both sides already hold and keep (a live object that the records refer to but
    // that the archive neither writes nor makes): it takes the next object number, so references
    // to it are written by number and read back as it. Writer and reader make the same objects
    // known in the same order, right after opening (each is marked in the bytes: a reader that
    // knows other objects fails). A known object is its holder's: never deleted by the archive,
    // and a claim of it fails.
    void addKnownObject(poCPersistence* object);

    // The object table: objects written or read so far, embedded ones included (number i + 1
    // in the byte format). Once a failed read is closed the table is empty: the archive has
    // deleted the objects it made that nobody claimed (the destructor, or opening again, does
    // so for a failed read that was not closed).
    size_t getNumObjects() const { return objects_.size(); }
    poCPersistence* getObject(size_t index) const {
        return index < objects_.size() ? objects_[index] : nullptr;
    }

    // Reading: the objects the archive made through their classes' factories so far (not the
    // embedded ones, which may have gone with their holders), in the order made.
    const std::vector<poCPersistence*>& getMadeObjects() const { return made_; }

  private:
    using Function = void (*)();
    using TypeCheck = bool (*)(const poCPersistence*);

    template <class T> static bool isA(const poCPersistence* p) {
        return dynamic_cast<const T*>(p) != nullptr;
    }

    bool serializeObject(poCPersistence*& object, bool loading, TypeCheck check,
                         const std::type_info& expected);
    bool beginPointerArray(uint32_t count, bool loading);
    void serializeReference(poCPersistence*& object, bool loading, TypeCheck check,
                            const std::type_info& expected);
    void writeReference(poCPersistence* object);
    poCPersistence* readReference(TypeCheck check, const std::type_info& expected);
    bool serializeFunction(Function& function, const std::type_info& type, bool loading);
    void addFunctionEntry(const char* name, Function function, const std::type_info& type);
    // The object's own record: version, then its serialize, one nesting level deeper. The
    // class name is for reports (null: looked up when needed).
    void serializeBody(poCPersistence& object, bool loading, const char* className);

    template <class V> bool plain(V& value, bool loading, uint8_t tag, const char* what);
    void reset();
    // After a failed read: deletes the objects made by the archive that nobody claimed.
    void freeUnclaimed();
    bool canSerialize(bool loading, const char* what);
    bool checkHeader();
    // Writing.
    void put(const void* data, size_t n);
    void putTag(uint8_t tag);
    void putU32(uint32_t v);
    void putName(const char* name);
    // Reading: each fails the archive and yields false when the data is short or wrong.
    bool take(void* data, size_t n, const char* what);
    bool expectTag(uint8_t tag, const char* what);
    bool takeU32(uint32_t& v, const char* what);
    bool takeName(std::string& name, const char* what);
    size_t remaining() const { return bytes_.size() - pos_; }
    const char* expectedName(const std::type_info& type) const;
    poNDynCreate::poCAbstractFactory* factoryOf(const poCPersistence& object);

    struct KnownFunction {
        std::string name;
        Function function;
        const std::type_info* type;
    };

    bool open_ = false;
    bool loading_ = false;
    bool failed_ = false;
    bool toFile_ = false;
    std::string fileName_;
    std::string error_;
    std::vector<unsigned char> bytes_;
    size_t pos_ = 0;
    int depth_ = 0;

    // Objects by number (number = index + 1); on writing also by address.
    std::vector<poCPersistence*> objects_;
    // Reading: the objects the archive made through factories (not the embedded ones).
    std::vector<poCPersistence*> made_;
    std::unordered_map<const poCPersistence*, uint32_t> numbers_;
    // Classes by number in the order first written or read.
    std::vector<poNDynCreate::poCAbstractFactory*> classes_;
    std::unordered_map<const poNDynCreate::poCAbstractFactory*, uint32_t> classNumbers_;
    std::unordered_map<std::type_index, poNDynCreate::poCAbstractFactory*> typeFactories_;
    std::set<std::string, std::less<>> firstSeen_;
    std::unordered_set<const poCPersistence*> claimed_;
    std::vector<KnownFunction> functions_;
};
