// The mission variables: the shared look-up and list, the values and the archive forms.
#include "mission/variables.h"

#include "poArchive.h"
#include "poDynCreate.h"
#include "shell/shellutil.h"

#include "oxlockstep.h"

namespace {
// Finds, lists and archives the named variables, with one list per class. A look-up returns the
// listed object of that name or makes one, whose constructor adds it to the list. In an archive
// the first object of a class brings the whole list along, and each object stores its name before
// its values.
poNDynCreate::factory<eaCFlag> flagFactory("eaCFlag");
poNDynCreate::factory<eaCCounter> counterFactory("eaCCounter");
poNDynCreate::factory<eaCCountdown> countdownFactory("eaCCountdown");
} // namespace

template <class T> oxCList<T*>& missionVariable<T>::list() {
    // Never destroyed: the game's lists delete their actions and conditions (and with them the
    // variables they own) at the end of the program, after any list of this file could go.
    static auto* all = new oxCList<T*>;
    return *all;
}

template <class T> T* missionVariable<T>::findOrCreate(const dCString* text, bool& created) {
    const dCHashedString wanted(text ? text->get() : "");
    oxCList<T*>& all = list();
    for (int i = 0; i < all.count; ++i) {
        // An object made for loading has no name until serializeName has read it, hence the null
        // test.
        if (all[i]->name && *all[i]->name == wanted) {
            created = false;
            return all[i];
        }
    }
    created = true;
    return new T(text ? *text : dCString());
}

template <class T>
missionVariable<T>::missionVariable(const dCString& text)
    : name(std::make_unique<dCHashedString>(text)) {}

template <class T> void missionVariable<T>::leaveList(T* self) {
    if (!dyn)
        list().removeAll(self);
}

template <class T>
void missionVariable<T>::serializeName(poCArchive& archive, bool loading, const char* className) {
    // The list's objects come back through this method themselves; the test is then false for
    // them, which ends the recursion.
    if (archive._isFirstSerialize(className)) {
        oxCList<T*>& all = list();
        int32_t count = all.count;
        archive.serialize(count, loading);
        if (!loading) {
            for (int i = 0; i < all.count; ++i)
                archive.serialize(all[i], false);
        } else if (count < 0 || !archive.checkCount(uint64_t(count), 4, className)) {
            archive.fail("%s: a list of %d", className, count);
        } else {
            // Drops the pointers without deleting the objects, which belong to whatever created
            // them.
            all.count = 0;
            for (int32_t i = 0; i < count && !archive.isFailed(); ++i) {
                T* object = nullptr;
                archive.serialize(object, true);
                // Loaded objects do not list themselves, so they join here, in the archive's
                // order.
                if (object && all.find(object) < 0)
                    all.add(object);
                else if (!archive.isFailed())
                    archive.fail("%s: list entry %d is null or listed twice", className, i);
            }
        }
    }
    char* text = name ? const_cast<char*>(name->get()) : nullptr;
    serializeString(archive, text, loading);
    if (loading) {
        // Built before the read buffer is freed; a text read as none gives the empty name.
        name = std::make_unique<dCHashedString>(text ? text : "");
        delete[] text;
    }
}

template class missionVariable<eaCFlag>;
template class missionVariable<eaCCounter>;
template class missionVariable<eaCCountdown>;

void eaCFlag::serialize(poCArchive& archive, bool loading) {
    serializeName(archive, loading, "eaCFlag");
    archive.serialize(value, loading);
}

void eaCCounter::serialize(poCArchive& archive, bool loading) {
    serializeName(archive, loading, "eaCCounter");
    archive.serialize(value, loading);
}

void eaCCountdown::start(int32_t seconds) {
    running = true;
    // Widened before the multiplication: 2147483647 s is 2147483647000 ms, too large for 32 bits.
    timer.start(seconds > 0 ? int64_t(seconds) * 1000 : 0);
}

// Pausing the timer keeps the remaining time: 90 s stopped after 10032 ms stays at 79968 ms.
void eaCCountdown::stop() {
    running = false;
    timer.pause();
}

void eaCCountdown::serialize(poCArchive& archive, bool loading) {
    serializeName(archive, loading, "eaCCountdown");
    archive.serialize(timer, loading);
    archive.serialize(running, loading);
}
