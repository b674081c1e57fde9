// The file-read service: pieces of 64 KB, short and failing reads, the order of service, held
// and cancelled requests, completions on the requesting thread, the worker's start and join;
// the loader's packs.
#include "audio/cdsp.h"
#include "audio/loader.h"

#include "helpers/testutil.h"
#include "sysmessage.h"
#include "winmessagebox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oxlockstep.h"

namespace {

// Bytes 0, 1, 2, ... 255, 0, 1, ...
std::string counting(size_t n) {
    std::string bytes(n, '\0');
    // The byte at offset n is n mod 256, so a piece read from the wrong place shows up in the
    // comparison: a read at offset 1000 must begin with 232 (1000 - 3 × 256).
    for (size_t i = 0; i < n; ++i)
        bytes[i] = char(i & 0xFF);
    return bytes;
}

// The two vectors run in parallel: index i in both belongs to the same completion, so one push
// without the other would break the pairing.
struct Finished {
    std::vector<cdspRequest*> requests;
    std::vector<sys::ThreadId> threads;
};
// Global because a completion function receives nothing but its request; SetUp empties it so that
// counts start from zero in a new test.
Finished finished;

void noteFinished(cdspRequest* request) {
    finished.requests.push_back(request);
    finished.threads.push_back(sys::currentThreadId());
}

class cdspTest : public oxtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        finished = {};
        // The calling thread gets its message queue, so completions can reach it.
        sys::ThreadMessage m;
        sys::peekMessage(m, false);
        while (cdsp::alertableWait(0) > 0) {
        }
        winTestResetBoxes();
    }
    // The services are locals of the test bodies, so they are already gone when the handles they
    // read through are closed here.
    void TearDown() override {
        for (sys::FileHandle f : opened)
            sys::closeFile(f);
        TempDirTest::TearDown();
    }

    // The fixture owns the returned handle and closes it in TearDown, so a test must not close it.
    // Several requests may share it, since a request carries its own offset and position.
    sys::FileHandle makeFile(const char* name, const std::string& bytes) {
        const std::string path = (dir / name).string();
        oxtest::writeBytes(path, bytes);
        const sys::FileHandle f =
            sys::openFile(path.c_str(), sys::FileAccess::Read, sys::FileCreate::OpenExisting);
        opened.push_back(f);
        return f;
    }

    std::vector<sys::FileHandle> opened;
    // Requests hold only a pointer to this, so it has to outlive them. The thread id is taken when
    // the fixture is constructed, on the thread that then runs the test.
    cdspCompletion toHere{sys::currentThreadId(), noteFinished};
};

TEST_F(cdspTest, EachServingReadsOnePieceOfAtMost64KilobytesAndAShortFileEndsWithTheErrorFlag) {
    const std::string bytes = counting(150000);
    const sys::FileHandle file = makeFile("data.bin", bytes);
    // The list holds running totals of doneBytes, not piece sizes: 100000 bytes give 65536 and
    // then 100000, the second piece being 34464. Its length is also the number of read calls
    // expected.
    struct Case {
        uint32_t offset, length;
        std::vector<uint32_t> doneAfterEachPiece;
        int32_t flags;
    };
    // The file is 150000 bytes long. A request ending exactly there (149990 + 10) is no error,
    // while 149000 + 2000 gets 1000 bytes and the flag. In the last case the first piece asks for
    // 65536, gets 10000, and the short read ends the request without a second piece.
    const Case cases[] = {
        {0, 100000, {65536, 100000}, kCdspDone},
        {7, 65536, {65536}, kCdspDone},
        {149990, 10, {10}, kCdspDone},
        {149000, 2000, {1000}, kCdspDone | kCdspError}, // the file ends first
        {200000, 16, {0}, kCdspDone | kCdspError},      // nothing there at all
        {140000, 70000, {10000}, kCdspDone | kCdspError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        cdsp service;
        // The 8 spare bytes keep buffer[have] inside the vector even when the whole length was
        // read.
        std::vector<char> buffer(c.length + 8, 'x');
        cdspRequest r;
        r.file = file;
        r.buffer = buffer.data();
        r.offset = c.offset;
        r.length = c.length;
        // Set by hand because the request goes in through enqueue; the tests that call request
        // with a nonzero offset leave the position alone.
        r.position = r.offset;
        service.enqueue(&r);
        // No worker is involved: the test serves the request itself, which makes the state between
        // two pieces visible. Until its last piece the request stays undone and remains the
        // oldest.
        for (uint32_t done : c.doneAfterEachPiece) {
            ASSERT_FALSE(r.isDone());
            ASSERT_EQ(service.oldest(), &r);
            service.read(&r);
            EXPECT_EQ(r.doneBytes, done);
            EXPECT_EQ(r.position, c.offset + done);
        }
        EXPECT_EQ(r.flags.load(), c.flags);
        EXPECT_EQ(service.oldest(), nullptr);
        const size_t have = r.doneBytes;
        // The empty case needs its own branch, because substr throws when the offset (200000) lies
        // beyond the end of the string.
        EXPECT_EQ(std::string(buffer.data(), have),
                  have ? bytes.substr(c.offset, have) : std::string());
        // What was not read is left as it was: no stale or made-up bytes.
        EXPECT_EQ(buffer[have], 'x');
    }
}

TEST_F(cdspTest, AFailingReadEndsItsRequestWithTheErrorFlagAndAWarning) {
    // The answer is queued before the request because the failed read reports through a message
    // box, whose caption is checked below.
    winTestQueueBoxAnswer(winAnswerOk);
    cdsp service;
    char buffer[16];
    cdspRequest r;
    r.file = sys::kInvalidFile;
    r.buffer = buffer;
    r.length = 16;
    r.completion = &toHere;
    service.request(&r);
    EXPECT_FALSE(service.wait(&r));
    EXPECT_EQ(r.flags.load(), kCdspDone | kCdspError);
    EXPECT_EQ(r.doneBytes, 0u);
    EXPECT_STREQ(winTestLastBoxCaption(), "cdsp::read()");
    // The count returned is the number of completions run. The timeout leaves the worker time to
    // post its completion, which may come after wait has seen the request done.
    EXPECT_EQ(cdsp::alertableWait(1000), 1);
    EXPECT_EQ(finished.requests, std::vector<cdspRequest*>{&r});
}

TEST_F(cdspTest, RequestsAreServedOldestFirstAndAHeldOneWaitsUntilCancelled) {
    const sys::FileHandle file = makeFile("data.bin", counting(200000));
    cdsp service;
    std::vector<char> a(100000), b(10), c(10);
    cdspRequest first, second, held;
    for (auto [r, buffer] : {std::pair{&first, &a}, {&second, &b}, {&held, &c}}) {
        r->file = file;
        r->buffer = buffer->data();
        r->length = uint32_t(buffer->size());
        r->completion = &toHere;
    }
    // With this value oldest and serveAll pass the request over, although it was queued before the
    // second one.
    held.hold = -2;
    // Queued before anyone serves them: the newest is at the head.
    service.enqueue(&first);
    service.enqueue(&held);
    service.enqueue(&second);
    EXPECT_EQ(service.oldest(), &first);
    // Serves on this thread. The first request needs two pieces (65536 + 34464) and still finishes
    // before the second, because it stays the oldest between them.
    service.serveAll();
    EXPECT_TRUE(first.isDone());
    EXPECT_TRUE(second.isDone());
    EXPECT_FALSE(held.isDone());
    // Null means that nothing can be served, not that no request is pending: the held one is still
    // undone.
    EXPECT_EQ(service.oldest(), nullptr);
    EXPECT_EQ(cdsp::alertableWait(0), 2);
    EXPECT_EQ(finished.requests, (std::vector<cdspRequest*>{&first, &second}));

    // Cancelling ends the request at once with both flags and no bytes, and its completion is
    // delivered like that of a read request.
    service.cancel(&held);
    EXPECT_EQ(held.flags.load(), kCdspDone | kCdspError);
    EXPECT_EQ(held.doneBytes, 0u);
    service.drain();
    EXPECT_EQ(cdsp::alertableWait(0), 1);
    EXPECT_EQ(finished.requests.back(), &held);
    // Cancelling again changes nothing and delivers nothing.
    service.cancel(&held);
    EXPECT_EQ(cdsp::alertableWait(0), 0);
}

TEST_F(cdspTest, TheWorkerStartsOnTheFirstRequestAndTheCompletionRunsOnTheRequestingThread) {
    const std::string bytes = counting(300000);
    const sys::FileHandle file = makeFile("data.bin", bytes);
    cdsp service;
    EXPECT_FALSE(service.isWorkerRunning());
    std::vector<char> buffer(bytes.size());
    cdspRequest r;
    r.file = file;
    r.buffer = buffer.data();
    r.offset = 0;
    r.length = uint32_t(bytes.size());
    r.completion = &toHere;
    // False is the good result here: the same request goes on to read all 300000 bytes, in five
    // pieces.
    EXPECT_FALSE(service.request(&r));
    EXPECT_TRUE(service.isWorkerRunning());
    // Nothing runs here until this thread waits for it.
    EXPECT_TRUE(service.wait(&r));
    EXPECT_TRUE(finished.requests.empty());
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), bytes);
    // The service's own wait does not run completions; they run inside alertableWait, on the
    // thread named in the completion.
    EXPECT_EQ(cdsp::alertableWait(1000), 1);
    EXPECT_EQ(finished.threads, std::vector<sys::ThreadId>{sys::currentThreadId()});

    // Stopped, the worker is joined; another request starts it again.
    service.stop();
    EXPECT_FALSE(service.isWorkerRunning());
    cdspRequest again;
    again.file = file;
    again.buffer = buffer.data();
    again.offset = 1000;
    again.length = 100;
    service.request(&again);
    EXPECT_TRUE(service.wait(&again));
    // The buffer still held 0, 1, 2, ... from the first read, so finding 232, 233, ... proves that
    // the restarted worker wrote it.
    EXPECT_EQ(std::string(buffer.data(), 100), bytes.substr(1000, 100));
}

TEST_F(cdspTest, ManyRequestsFromTwoThreadsAllEndWhole) {
    const std::string bytes = counting(70000);
    const sys::FileHandle file = makeFile("data.bin", bytes);
    cdsp service;
    // Both threads get their own copy of the expected bytes and their own counter, so the service
    // and the file handle are all they share. The counters are read after the joins.
    struct Reader {
        cdsp* service;
        sys::FileHandle file;
        std::string bytes;
        int wrong = 0;
    };
    auto body = [](void* arg) -> uint32_t {
        Reader* reader = static_cast<Reader*>(arg);
        for (uint32_t i = 0; i < 40; ++i) {
            // The range runs from i × 1000 to the end of the file, so the lengths fall from 70000
            // to 31000. The first five need two pieces (66000 at i = 4), the rest one.
            std::vector<char> buffer(70000 - i * 1000);
            cdspRequest r;
            r.file = reader->file;
            r.buffer = buffer.data();
            r.offset = i * 1000;
            r.length = uint32_t(buffer.size());
            reader->service->request(&r);
            // The request and its buffer die with this iteration, so the wait must come first: the
            // worker writes into both.
            if (!reader->service->wait(&r) ||
                std::string(buffer.begin(), buffer.end()) != reader->bytes.substr(i * 1000))
                ++reader->wrong;
        }
        return 0;
    };
    Reader one{&service, file, bytes}, two{&service, file, bytes};
    sys::ThreadHandle t1 = sys::createThread(body, &one), t2 = sys::createThread(body, &two);
    ASSERT_TRUE(t1 && t2);
    EXPECT_TRUE(sys::waitForThread(t1, 20000));
    EXPECT_TRUE(sys::waitForThread(t2, 20000));
    sys::closeThread(t1);
    sys::closeThread(t2);
    EXPECT_EQ(one.wrong + two.wrong, 0);
}

class loaderTest : public oxtest::TempDirTest {
  protected:
    // A pack of the given names, each file's offset 1000 × its index plus 100.
    std::string makePack(const std::vector<std::string>& names, uint32_t count) {
        // The layout is a 4-byte count, lowest byte first, then one entry per name with the offset
        // in its first 4 bytes and the name at kNameAt. The count is a separate argument so that a
        // test can claim more entries than there are.
        std::string bytes(4 + names.size() * loader::kEntryBytes, '\0');
        for (int i = 0; i < 4; ++i)
            bytes[size_t(i)] = char(count >> (8 * i));
        for (size_t k = 0; k < names.size(); ++k) {
            char* entry = bytes.data() + 4 + k * loader::kEntryBytes;
            const uint32_t offset = uint32_t(1000 * k + 100);
            for (int i = 0; i < 4; ++i)
                entry[i] = char(offset >> (8 * i));
            // copy writes no terminator; the zeros the string was filled with end the name.
            names[k].copy(entry + loader::kNameAt, 40);
        }
        bytes.resize(5000, 'p');
        const std::string path = (dir / "files.pak").string();
        oxtest::writeBytes(path, bytes);
        return path;
    }
};

TEST_F(loaderTest, APackWhoseDirectoryDoesNotFitOrThatIsMissingIsRefused) {
    loader files;
    // openPack returns true when it refuses a pack and false when it opens one.
    EXPECT_TRUE(files.openPack((dir / "none.pak").string().c_str()));
    // The largest 32-bit count: multiplied by the entry size it no longer fits 32 bits, so a size
    // check that wrapped around could let it pass.
    EXPECT_TRUE(files.openPack(makePack({"a.dsf"}, 0xFFFFFFFFu).c_str()));
    EXPECT_EQ(files.packHandle(), sys::kInvalidFile);
    EXPECT_TRUE(files.openPack(makePack({"a.dsf"}, 100).c_str()));
    EXPECT_EQ(files.find("a.dsf"), nullptr);
}

TEST_F(loaderTest, AFileOfTheOpenPackIsReadThroughThePackAndAnyOtherDirectly) {
    loader files;
    const loaderEntry* entry = nullptr;
    oxtest::writeBytes(dir / "alone.dsf", "direct");
    const std::string alone = (dir / "alone.dsf").string();
    // No pack: by name.
    sys::FileHandle f = files.openFile(alone.c_str(), entry, true);
    ASSERT_NE(f, sys::kInvalidFile);
    EXPECT_EQ(entry, nullptr);
    // closeFile follows the same convention: false is success, and the invalid handle gives true.
    EXPECT_FALSE(files.closeFile(f));
    EXPECT_TRUE(files.closeFile(sys::kInvalidFile));

    ASSERT_FALSE(files.openPack(makePack({"menu01.dsf", "g02.dsf"}, 2).c_str()));
    const sys::FileHandle pack = files.packHandle();
    struct Case {
        const char* name;
        int64_t offset; // -1: not in the pack
    };
    // Names match without regard to case but only as a whole, so a missing extension or one extra
    // letter finds nothing. g02.dsf has index 1, hence 1000 × 1 + 100 = 1100.
    const Case cases[] = {
        {"g02.dsf", 1100}, {"MENU01.DSF", 100}, {"menu01", -1}, {"g02.dsfx", -1}, {"", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const loaderEntry* found = files.find(c.name);
        if (c.offset < 0) {
            EXPECT_EQ(found, nullptr);
            continue;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->offset, uint32_t(c.offset));
        f = files.openFile(c.name, entry, true);
        EXPECT_EQ(f, pack);
        EXPECT_EQ(entry, found);
        // Opening a packed file returns the pack's own handle moved to the entry's offset. Packed
        // files therefore share one file position, and opening another moves it.
        EXPECT_EQ(sys::seekFile(f, 0, sys::SeekFrom::Current), c.offset);
        // The pack stays open for the next file.
        EXPECT_FALSE(files.closeFile(f));
    }
    // entry still points at the last packed file here, so the null check below shows that openFile
    // resets it for a file outside the pack.
    f = files.openFile(alone.c_str(), entry, false);
    EXPECT_NE(f, pack);
    EXPECT_EQ(entry, nullptr);
    char text[6];
    EXPECT_EQ(sys::readFile(f, text, 6), 6);
    EXPECT_EQ(std::string(text, 6), "direct");
    files.closeFile(f);
    // Reads the last of the pack's 5000 bytes, which works only if the closeFile calls above left
    // the pack open.
    EXPECT_EQ(sys::readFileAt(pack, 4999, text, 1), 1);
}

TEST_F(loaderTest, CreateFileEmptiesAnExistingFileForReadingAndWriting) {
    loader files;
    oxtest::writeBytes(dir / "made.bin", "old contents");
    const sys::FileHandle f = files.createFile((dir / "made.bin").string().c_str());
    ASSERT_NE(f, sys::kInvalidFile);
    EXPECT_EQ(sys::fileLength(f), 0);
    EXPECT_EQ(sys::writeFile(f, "new", 3), 3);
    char back[3];
    // Reads at an explicit offset because the write left the file position at 3, behind the new
    // bytes.
    EXPECT_EQ(sys::readFileAt(f, 0, back, 3), 3);
    EXPECT_EQ(std::string(back, 3), "new");
    sys::closeFile(f);
}

} // namespace
