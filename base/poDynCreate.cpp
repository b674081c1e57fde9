// The factory list and the `dyn` flag.
#include "poDynCreate.h"

bool dyn = false;

namespace poNDynCreate {

// This null is set by constant initialization, before any constructor of a static object runs, so
// factories in other source files can link themselves in whatever order they are constructed.
poCFactoryListel* poCFactoryListel::head = nullptr;

poCFactoryListel::poCFactoryListel() : next_(head) {
    head = this;
}

poCFactoryListel::~poCFactoryListel() {
    // p points at the link that leads to an element, either head or some next_, so unlinking the
    // first element needs no case of its own.
    for (poCFactoryListel** p = &head; *p; p = &(*p)->next_) {
        if (*p == this) {
            *p = next_;
            break;
        }
    }
}

poCAbstractFactory::poCAbstractFactory(const char* className, const std::type_info& type)
    : name_(nullptr), type_(type) {
    if (!className)
        className = "";
    const size_t n = std::strlen(className);
    name_ = new char[n + 1];
    std::memcpy(name_, className, n + 1);
}

poCAbstractFactory::~poCAbstractFactory() {
    delete[] name_;
}

void poCAbstractFactory::destroy(poCPersistence* object) {
    // The scope must be open before the delete, because destructors read `dyn` to decide whether
    // to free what they own.
    dynScope scope;
    delete object;
}

poCAbstractFactory* poCAbstractFactory::find(const char* className) {
    if (!className)
        return nullptr;
    for (poCFactoryListel* e = poCFactoryListel::head; e; e = e->getNext()) {
        auto* f = static_cast<poCAbstractFactory*>(e);
        if (std::strcmp(f->getName(), className) == 0)
            return f;
    }
    return nullptr;
}

poCAbstractFactory* poCAbstractFactory::findType(const std::type_info& type) {
    for (poCFactoryListel* e = poCFactoryListel::head; e; e = e->getNext()) {
        auto* f = static_cast<poCAbstractFactory*>(e);
        // The match is on the exact class: a factory for a base class is not found for a derived
        // one.
        if (f->getType() == type)
            return f;
    }
    return nullptr;
}

poCPersistence* poCAbstractFactory::createObject(const char* className) {
    poCAbstractFactory* f = find(className);
    return f ? f->create(className) : nullptr;
}

} // namespace poNDynCreate
