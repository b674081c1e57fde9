// Class factories by class name. Every persistent class has one static factory, registered
// under an explicit class-name string (never a compiler type name) before the main function;
// an archive writes an object's class name and makes the object again through the factory of
// that name. While a factory builds or deletes an object the global flag `dyn` is set:
// default constructors then leave their set-up to serialize and destructors free no owned
// members; outside a factory a default constructor reports "Default constructor only for use
// by serialization" through poCArchive::poErr.
#pragma once

#include "poPersistence.h"

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <typeinfo>

// Set while a factory builds or deletes an object.
extern bool dyn;

namespace poNDynCreate {

// Sets `dyn` for its lifetime and then restores the value it found (factories nest when a
// default constructor builds persistent members).
class dynScope {
  public:
    dynScope() : saved_(dyn) { dyn = true; }
    ~dynScope() { dyn = saved_; }
    dynScope(const dynScope&) = delete;
    dynScope& operator=(const dynScope&) = delete;

  private:
    bool saved_;
};

// An element of the global factory list; each factory links itself in at the head.
class poCFactoryListel {
  public:
    static poCFactoryListel* head;

    poCFactoryListel* getNext() const { return next_; }

  protected:
    poCFactoryListel();
    ~poCFactoryListel();
    poCFactoryListel(const poCFactoryListel&) = delete;
    poCFactoryListel& operator=(const poCFactoryListel&) = delete;

  private:
    poCFactoryListel* next_;
};

class poCAbstractFactory : public poCFactoryListel {
  public:
    // The name is copied. When two factories share a name the later registration wins.
    poCAbstractFactory(const char* className, const std::type_info& type);
    virtual ~poCAbstractFactory();

    // A new object (made with `dyn` set) when the name is this factory's, else null.
    virtual poCPersistence* create(const char* className) = 0;
    // The object's size when the name is this factory's, else 0.
    virtual size_t size(const char* className) = 0;

    const char* getName() const { return name_; }
    const std::type_info& getType() const { return type_; }
    // Deletes an object this factory made, with `dyn` set (used when an archive refuses an
    // object before anything was read into it).
    void destroy(poCPersistence* object);

    // The factory registered under the name, or the one for the run-time class; null if none.
    static poCAbstractFactory* find(const char* className);
    static poCAbstractFactory* findType(const std::type_info& type);
    // A new object of the named class, or null when no factory knows the name.
    static poCPersistence* createObject(const char* className);

  private:
    char* name_;
    const std::type_info& type_;
};

template <class T> class factory : public poCAbstractFactory {
    static_assert(std::is_base_of_v<poCPersistence, T>, "factories make persistent classes");

  public:
    explicit factory(const char* className) : poCAbstractFactory(className, typeid(T)) {}

    poCPersistence* create(const char* className) override {
        if (!className || std::strcmp(className, getName()) != 0)
            return nullptr;
        dynScope scope;
        return new T;
    }
    size_t size(const char* className) override {
        return className && std::strcmp(className, getName()) == 0 ? sizeof(T) : 0;
    }
};

} // namespace poNDynCreate
