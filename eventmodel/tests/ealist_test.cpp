// Containers: the list's order, removal and ownership, its capacity of 255 items, the sparse
// array's slots, the wrapped-list pattern, the list of strings, and the archive records.
#include "capturesink.h"
#include "dString.h"
#include "eaArray.h"
#include "eaDefaultList.h"
#include "eaIdent.h"
#include "eaList.h"
#include "eaWrappedList.h"
#include "poArchive.h"
#include "poDynCreate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A persistent item that counts the living instances.
class Item : public poCPersistence {
  public:
    Item() { ++alive; }
    explicit Item(int v) : value(v) { ++alive; }
    ~Item() override { --alive; }
    void serialize(poCArchive& ar, bool loading) override { ar.serialize(value, loading); }
    int32_t value = 0;
    // Tests compare this count to show whether a refused, removed or replaced item was destroyed.
    // The checks expect it to start at 0, so an item leaked by one test would upset the later ones
    // in the same run.
    static int alive;
};
int Item::alive = 0;

// A class with a name of its own, so that it can be registered with a factory; the inherited
// constructors are all it needs.
class ItemList : public eaCWrappedList<Item> {
  public:
    using eaCWrappedList<Item>::eaCWrappedList;
};

// A list that can give up ownership, so that a test can write two owning lists that share
// an item without deleting it twice itself.
class DisownableList : public eaCList<Item> {
  public:
    void disown() { owning = false; }
};

// An archive names the class of the object it holds, and reading makes the object through the
// factory registered under that name. A class that is read back here therefore needs its entry,
// including each list or array type as a whole.
poNDynCreate::factory<Item> g_itemFactory("TestItem");
poNDynCreate::factory<DisownableList> g_disownableFactory("TestDisownableList");
poNDynCreate::factory<eaCList<Item>> g_itemListFactory("eaCList<TestItem>");
poNDynCreate::factory<eaCArray<Item>> g_itemArrayFactory("eaCArray<TestItem>");
poNDynCreate::factory<ItemList> g_wrappedFactory("TestItemList");
poNDynCreate::factory<eaCList<eaCIdent>> g_identListFactory("eaCList<eaCIdent>");

// Reads through the list's own cursor, so a call restarts any iteration in progress and leaves the
// cursor at the end. The loop relies on the null that follows the last item.
std::vector<int> values(eaCList<Item>& list) {
    std::vector<int> v;
    for (Item* i = list.getFirstItem(); i; i = list.getNextItem())
        v.push_back(i->value);
    return v;
}

// Takes the base pointer so that any persistent object can be written. The archive is closed
// before its bytes are taken, and they are returned as a copy because the archive ends with this
// function.
std::vector<unsigned char> writeObject(poCPersistence* object) {
    poCArchive ar;
    ar.openMemory();
    ar.serialize(object, false);
    EXPECT_TRUE(ar.close()) << ar.getError();
    return ar.getBytes();
}

// Returns null if the archive cannot be opened. A failed read may still leave an object, and it
// belongs to the caller either way, so callers delete the result even when they expect an error.
// The error text is copied out before the archive goes away.
template <class T>
T* readObject(const std::vector<unsigned char>& bytes, std::string* error = nullptr) {
    poCArchive ar;
    T* object = nullptr;
    if (ar.openMemory(bytes.data(), bytes.size()))
        ar.serialize(object, true);
    ar.claim(object); // the caller's, sound or not; what it did not claim the archive frees
    ar.close();
    if (error)
        *error = ar.getError();
    return object;
}

} // namespace

TEST(eaCList, ADefaultListHolds255ItemsAndRefusesThe256th) {
    CaptureSink sink(eaErr);
    {
        eaCList<Item> list;
        EXPECT_EQ(list.getCapacity(), 256u);
        // One of the 256 slots is kept for the null that ends the iteration, which leaves room for
        // 255 items.
        for (int i = 0; i < 255; ++i)
            ASSERT_TRUE(list.append(new Item(i)));
        EXPECT_TRUE(sink.reports.empty());
        // A refused item is already destroyed when append returns false, so the caller must not
        // use or delete it. The insertion at 0 below fares the same: a full list takes nothing at
        // any position.
        EXPECT_FALSE(list.append(new Item(255)));
        EXPECT_FALSE(list.insert(new Item(256), 0));
        EXPECT_EQ(list.getNumItems(), 255u);
        // The refused owned items were destroyed, not leaked.
        EXPECT_EQ(Item::alive, 255);
        ASSERT_EQ(sink.reports.size(), 2u);
        EXPECT_EQ(sink.reports[0].message,
                  "List of capacity 256 is full: item refused at index 255.");
        EXPECT_EQ(sink.reports[0].source, "eaList");
        EXPECT_EQ(sink.reports[0].level, 5);
        // The iteration ends on the null slot after the last item.
        EXPECT_EQ(values(list).size(), 255u);
        // Asking again after the end still gives null; the cursor does not run on past the last
        // slot.
        EXPECT_EQ(list.getNextItem(), nullptr);
    }
    EXPECT_EQ(Item::alive, 0);
}

TEST(eaCList, RemoveInsertExchangeAndSortKeepTheOrder) {
    struct Case {
        const char* name;
        std::vector<int> start;
        void (*op)(eaCList<Item>&);
        std::vector<int> expected;
        // The number of living items shows what the order alone cannot: "insert past count" leaves
        // 2, because the refused Item(9) was destroyed, while "exchange" keeps all 3.
        int aliveAfter;
    };
    const Case cases[] = {
        {"remove(0) of three", {1, 2, 3}, [](eaCList<Item>& l) { l.remove(0); }, {2, 3}, 2},
        {"remove(last)", {1, 2, 3}, [](eaCList<Item>& l) { l.remove(2); }, {1, 2}, 2},
        {"remove past count", {1, 2}, [](eaCList<Item>& l) { l.remove(2); }, {1, 2}, 2},
        {"insert(x, 0) of two",
         {1, 2},
         [](eaCList<Item>& l) { l.insert(new Item(9), 0); },
         {9, 1, 2},
         3},
        {"insert at count",
         {1, 2},
         [](eaCList<Item>& l) { l.insert(new Item(9), 2); },
         {1, 2, 9},
         3},
        {"insert past count",
         {1, 2},
         [](eaCList<Item>& l) { l.insert(new Item(9), 3); },
         {1, 2},
         2},
        {"exchange", {1, 2, 3}, [](eaCList<Item>& l) { l.exchange(0, 2); }, {3, 2, 1}, 3},
        {"exchange past count", {1, 2}, [](eaCList<Item>& l) { l.exchange(0, 2); }, {1, 2}, 2},
        {"clear", {1, 2, 3}, [](eaCList<Item>& l) { l.clear(); }, {}, 0},
        {"sort",
         {3, 1, 2},
         [](eaCList<Item>& l) {
             l.sort([](const void* a, const void* b) {
                 // The comparison gets the addresses of two slots, not the items, so each argument
                 // is a pointer to an item pointer and needs one more dereference.
                 return (*static_cast<Item* const*>(a))->value -
                        (*static_cast<Item* const*>(b))->value;
             });
         },
         {1, 2, 3},
         3},
    };
    CaptureSink sink(eaErr);
    for (const Case& c : cases) {
        {
            eaCList<Item> list;
            for (int v : c.start)
                list.append(new Item(v));
            c.op(list);
            EXPECT_EQ(values(list), c.expected) << c.name;
            EXPECT_EQ(list.getNumItems(), c.expected.size()) << c.name;
            // The slot right behind the last item has to read as null after each operation, since
            // that is what stops an iteration. After remove(0) of {1, 2, 3}, slot 2 must not still
            // show the old item.
            EXPECT_EQ(list.getItem(unsigned(c.expected.size())), nullptr) << c.name;
            // Counted while the list is alive; the check after the inner block then shows that its
            // destructor released the rest.
            EXPECT_EQ(Item::alive, c.aliveAfter) << c.name;
        }
        EXPECT_EQ(Item::alive, 0) << c.name;
    }
}

TEST(eaCList, IterationOfAnEmptyListEndsAtOnce) {
    eaCList<Item> list;
    EXPECT_EQ(list.getFirstItem(), nullptr);
    EXPECT_EQ(list.getNextItem(), nullptr);
    // The index is far beyond the 256 slots, so this has to be answered with null instead of a
    // read outside the list.
    EXPECT_EQ(list.getItem(100000), nullptr);
}

TEST(eaCList, ANonOwningListLeavesItsItemsAlive) {
    // These items live inside the vector, so a delete on any of them would be an error; the list
    // may do no more than forget them.
    std::vector<Item> items(3);
    {
        // Capacity 8 leaves room for 7 items. After the clear, items[0] and six of the ten appends
        // below fill it, and the last four are refused. The same item may be listed repeatedly
        // because this list does not own it.
        eaCList<Item> list(8, false);
        for (Item& i : items)
            list.append(&i);
        list.remove(0);
        list.clear();
        list.append(&items[0]);
        for (int i = 0; i < 10; ++i)
            list.append(&items[1]); // refused past capacity - 1, not destroyed
    }
    EXPECT_EQ(Item::alive, 3);
}

TEST(eaCList, ACapacityThatCannotBeAllocatedHoldsNothing) {
    CaptureSink sink(eaErr);
    // The third argument is the allocator, called with the old block and the wanted size. This one
    // fails on every call, and the list answers by setting its capacity to 0 instead of the 16
    // asked for.
    eaCList<Item> list(16, true, [](void*, unsigned int) -> void* { return nullptr; });
    EXPECT_EQ(list.getCapacity(), 0u);
    // No slot exists, so this is refused as in a full list, and the owned item is destroyed.
    EXPECT_FALSE(list.append(new Item(1)));
    EXPECT_EQ(Item::alive, 0);
    EXPECT_EQ(list.getFirstItem(), nullptr);
}

TEST(eaCArray, SlotsAreSparseAndSetReplaces) {
    CaptureSink sink(eaErr);
    {
        // Unlike the list, the array keeps no slot for an ending null: with capacity 8 the indexes
        // 0 to 7 can all be used, and 8 is the first to be refused.
        eaCArray<Item> array(8);
        array.set(new Item(0), 0);
        array.set(new Item(5), 5);
        EXPECT_EQ(array.getNumItems(), 2u);
        EXPECT_EQ(array.getFirstItem()->value, 0);
        // The iteration steps over the empty slots 1 to 4. It has to stop at the capacity, not at
        // the first null.
        EXPECT_EQ(array.getNextItem()->value, 5);
        EXPECT_EQ(array.getNextItem(), nullptr);
        // An occupied slot: the old item is destroyed and the count stays.
        array.set(new Item(6), 5);
        EXPECT_EQ(Item::alive, 2);
        EXPECT_EQ(array.getNumItems(), 2u);
        EXPECT_EQ(array.getItem(5)->value, 6);
        // The same item again changes nothing.
        array.set(array.getItem(5), 5);
        EXPECT_EQ(Item::alive, 2);
        array.remove(3); // empty: left alone
        EXPECT_EQ(array.getNumItems(), 2u);
        // Removal empties the slot and moves nothing: the item in slot 5 stays there and the count
        // drops to 1.
        array.remove(0);
        EXPECT_EQ(Item::alive, 1);
        EXPECT_EQ(array.getNumItems(), 1u);
        EXPECT_TRUE(sink.reports.empty());
        // A slot past the capacity is refused; the owned item is destroyed.
        EXPECT_FALSE(array.set(new Item(8), 8));
        EXPECT_EQ(Item::alive, 1);
        ASSERT_EQ(sink.reports.size(), 1u);
        EXPECT_EQ(sink.reports[0].message, "Array of capacity 8: item refused at index 8.");
        EXPECT_EQ(array.getItem(8), nullptr);
    }
    EXPECT_EQ(Item::alive, 0);
}

TEST(eaCArray, ANonOwningArrayLeavesItsItemsAlive) {
    Item a(1), b(2);
    {
        eaCArray<Item> array(4, false);
        array.set(&a, 1);
        // Replaces a in slot 1. In an owning array this would destroy a, which here lives on the
        // stack and is set again into slot 2.
        array.set(&b, 1);
        array.set(&a, 2);
        array.clear();
        EXPECT_EQ(array.getNumItems(), 0u);
    }
    EXPECT_EQ(Item::alive, 2);
}

TEST(eaCDefaultList, HoldsAndReleasesStrings) {
    // Makes heap copies that the list can take over; the test itself does not free them. The extra
    // byte is for the terminator that strcpy writes.
    auto copy = [](const char* s) {
        char* c = new char[std::strlen(s) + 1];
        std::strcpy(c, s);
        return c;
    };
    eaCDefaultList list;
    list.append(copy("b"));
    list.insert(copy("a"), 0);
    list.append(copy("c"));
    list.remove(2);
    std::string all;
    for (char* s = list.getFirstItem(); s; s = list.getNextItem())
        all += s;
    EXPECT_EQ(all, "ab");
    EXPECT_EQ(list.getNumItems(), 2u);
    EXPECT_STREQ(list.getItem(1), "b");
    list.clear();
    EXPECT_EQ(list.getNumItems(), 0u);
    // Left in the list on purpose, so that the destructor has a string to release after the clear
    // above.
    list.append(copy("released by the destructor"));
}

TEST(eaCDefaultList, IsWholeEvenWhenMadeWhileAFactoryBuilds) {
    // An open scope makes constructors believe that a factory called them, and some then leave
    // their object unfinished for an archive to fill. This list has no such half-made state and
    // must take items at once.
    poNDynCreate::dynScope scope;
    eaCDefaultList list(4);
    char* s = new char[2]{'x', 0};
    EXPECT_TRUE(list.append(s));
    // The addresses are compared: the list keeps the pointer it was given, and releases that
    // string itself.
    EXPECT_EQ(list.getFirstItem(), s);
}

TEST(eaCList, ListsRoundTripThroughAnArchiveInOrder) {
    eaCList<eaCIdent> list;
    const char* codes[] = {"WINS", "ALWY", "LOSE", "TIME"};
    for (const char* c : codes)
        list.append(new eaCIdent(c));
    // Two steps take "WINS" and "ALWY", so the cursor stands before "LOSE" when the list is
    // written.
    list.getFirstItem();
    list.getNextItem();
    const auto bytes = writeObject(&list);
    std::string error;
    auto* back = readObject<eaCList<eaCIdent>>(bytes, &error);
    EXPECT_EQ(error, "");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getCapacity(), 256u);
    EXPECT_TRUE(back->isOwning());
    // The cursor travels too: two items were taken before writing.
    EXPECT_STREQ(back->getNextItem()->getIdentString(), "LOSE");
    std::vector<std::string> order;
    for (eaCIdent* i = back->getFirstItem(); i; i = back->getNextItem())
        order.push_back(i->getIdentString());
    EXPECT_EQ(order, (std::vector<std::string>{"WINS", "ALWY", "LOSE", "TIME"}));
    delete back;
}

TEST(eaCArray, ArraysRoundTripThroughAnArchiveSlotBySlot) {
    // Slots 0, 2, 3 and 5 stay empty. The copy has to bring the items back at indexes 1 and 4, not
    // packed together at the front.
    eaCArray<Item> array(6);
    array.set(new Item(10), 1);
    array.set(new Item(40), 4);
    const auto bytes = writeObject(&array);
    std::string error;
    auto* back = readObject<eaCArray<Item>>(bytes, &error);
    EXPECT_EQ(error, "");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getCapacity(), 6u);
    EXPECT_EQ(back->getNumItems(), 2u);
    EXPECT_EQ(back->getItem(0), nullptr);
    EXPECT_EQ(back->getItem(1)->value, 10);
    EXPECT_EQ(back->getItem(4)->value, 40);
    delete back;
}

TEST(eaCArray, TheLibraryMakesArraysOfStringsByName) {
    // No factory for this array type is registered among those above, so reading it back depends
    // on the library's own entry. The local name hides the helper function values.
    eaCArray<dCString> values(3);
    values.set(new dCString("first"), 0);
    values.set(new dCString("third"), 2);
    std::string error;
    auto* back = readObject<eaCArray<dCString>>(writeObject(&values), &error);
    EXPECT_EQ(error, "");
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->getItem(0)->get(), "first");
    EXPECT_EQ(back->getItem(1), nullptr);
    EXPECT_STREQ(back->getItem(2)->get(), "third");
    delete back;
}

TEST(eaCList, AListWithoutSlotsRoundTrips) {
    // With capacity 0 there is not even a slot for the ending null, so getFirstItem must check
    // before it reads. This is the one case where a count equal to the capacity is valid.
    eaCList<Item> none(0);
    std::string error;
    auto* back = readObject<eaCList<Item>>(writeObject(&none), &error);
    EXPECT_EQ(error, "");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getCapacity(), 0u);
    EXPECT_EQ(back->getFirstItem(), nullptr);
    delete back;
}

TEST(eaCWrappedList, PassesOnToItsInnerListAndTravelsAsAReference) {
    ItemList wrapped;
    wrapped.append(new Item(1));
    wrapped.insert(new Item(0), 0);
    EXPECT_EQ(wrapped.getNumItems(), 2u);
    EXPECT_EQ(wrapped.getFirstItem()->value, 0);
    EXPECT_EQ(wrapped.getNextItem()->value, 1);
    const auto bytes = writeObject(&wrapped);
    std::string error;
    ItemList* back = readObject<ItemList>(bytes, &error);
    EXPECT_EQ(error, "");
    ASSERT_NE(back, nullptr);
    // The inner list is checked first because a wrapper made by a factory starts without one, and
    // the next line dereferences it.
    ASSERT_NE(back->getList(), nullptr);
    EXPECT_EQ(values(*back->getList()), (std::vector<int>{0, 1}));
    delete back;
}

TEST(eaCWrappedList, MadeByAnArchiveItHasNoInnerListUntilOneIsRead) {
    CaptureSink sink(eaErr);
    // Makes the object by name, as the reading of an archive does, but reads nothing into it, so
    // the wrapper stays without its inner list.
    poCPersistence* made = poNDynCreate::poCAbstractFactory::createObject("TestItemList");
    auto* wrapped = dynamic_cast<ItemList*>(made);
    ASSERT_NE(wrapped, nullptr);
    EXPECT_EQ(wrapped->getList(), nullptr);
    EXPECT_EQ(wrapped->getNumItems(), 0u);
    EXPECT_EQ(wrapped->getFirstItem(), nullptr);
    // With no list to pass the item on to, the wrapper has to destroy it itself; the count of
    // living items confirms that.
    EXPECT_FALSE(wrapped->append(new Item(1)));
    EXPECT_EQ(Item::alive, 0);
    delete wrapped;
}

TEST(eaCList, ForgedListRecordsFailCleanly) {
    // Each case writes a list record by hand: allocator, count, capacity, then what follows.
    struct Case {
        const char* name;
        uint32_t count, capacity;
        bool knownAllocator;
        const char* expected;
    };
    // A list needs a free slot for its ending null, so 4 items in 4 slots are refused where 3
    // would pass. The huge capacity has to be caught by comparing it with the data left in the
    // archive, before slots are allocated for it.
    const Case cases[] = {
        {"capacity beyond the data", 0, 0x40000000u, true, "more than the archive holds"},
        {"count not below the capacity", 4, 4, true, "list of 4 items in 4 slots"},
        {"an item without slots", 1, 0, true, "list of 1 items in 0 slots"},
        {"unknown allocator", 0, 4, false, "unknown function \"malloc\""},
    };
    CaptureSink sink(poCArchive::poErr);
    // A real list's reference record up to the start of the list's own record: the class name,
    // then the version (a tag and an int16).
    eaCList<Item> real(4);
    const auto header = writeObject(&real);
    const std::string className = "eaCList<TestItem>";
    // The class name is found by searching, so the prefix does not depend on how many bytes come
    // before it. The 3 added below are the version's one-byte tag and two-byte number.
    const auto at = std::search(header.begin(), header.end(), className.begin(), className.end());
    ASSERT_NE(at, header.end());
    const std::vector<unsigned char> prefix(header.begin(), at + long(className.size()) + 3);
    for (const Case& c : cases) {
        poCArchive forged;
        forged.openMemory();
        eaAllocator alloc = eaRealloc;
        // The allocator is written by name. Registering the same function as "malloc" gives a
        // record that is well formed but names a function the reader does not know.
        forged.addFunction(c.knownAllocator ? kEaReallocName : "malloc", eaRealloc);
        uint32_t count = c.count, capacity = c.capacity;
        // These three calls have to keep the order in which a list reads its record: allocator,
        // count, capacity.
        forged.serialize(alloc, false);
        forged.serialize(count, false);
        forged.serialize(capacity, false);
        ASSERT_TRUE(forged.close());
        std::vector<unsigned char> bytes = prefix;
        // The first eight bytes are left out because the prefix already brings the opening of an
        // archive; what follows them is the three forged values.
        bytes.insert(bytes.end(), forged.getBytes().begin() + 8, forged.getBytes().end());
        std::string error;
        // A failed read may give null or a partly read list, and delete copes with either. The
        // list's destructor then runs on whatever state the failure left.
        delete readObject<eaCList<Item>>(bytes, &error);
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(Item::alive, 0) << c.name;
    }
}

TEST(eaCList, AnArchiveCannotGiveOneItemTwoOwningLists) {
    Item* shared = new Item(5);
    DisownableList a, b;
    a.append(shared);
    b.append(shared);
    poCArchive out;
    out.openMemory();
    // Base pointers are enough: the object's real class is what gets recorded, which is why
    // DisownableList has a factory too.
    eaCList<Item>* pa = &a;
    eaCList<Item>* pb = &b;
    out.serialize(pa, false);
    out.serialize(pb, false);
    ASSERT_TRUE(out.close());
    // This has to wait until both lists are written, so that the archive holds two owning lists.
    // From here on a alone deletes the shared item.
    b.disown();

    CaptureSink sink(poCArchive::poErr);
    poCArchive in;
    ASSERT_TRUE(in.openMemory(out.getBytes().data(), out.getBytes().size()));
    eaCList<Item>* ra = nullptr;
    eaCList<Item>* rb = nullptr;
    in.serialize(ra, true);
    in.serialize(rb, true);
    in.claim(ra); // the roots are the reader's, which deletes them
    in.claim(rb);
    // The reading goes through to the end, and close then returns false because the second claim
    // on the item was an error.
    EXPECT_FALSE(in.close());
    EXPECT_NE(std::string(in.getError()).find("has two owners"), std::string::npos)
        << in.getError();
    ASSERT_NE(ra, nullptr);
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(ra->getItem(0)->value, 5);
    // The first list keeps the item and the second gets an empty slot, so that deleting both lists
    // destroys the item once.
    EXPECT_EQ(rb->getItem(0), nullptr);
    delete ra;
    delete rb;
    EXPECT_EQ(Item::alive, 1); // the writer's shared item, owned by a
}
