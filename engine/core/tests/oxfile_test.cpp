// oxCFile: search order and lower-casing, open modes, memory images, positions, CRC-32 against
// zlib, file times, wildcard search over the paths, and the two roots seen through the engine.
#include "oxfile.h"
#include "syserror.h"
#include "syspath.h"
#include "testutil.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;
using oxtest::readBytes;
using oxtest::writeBytes;

namespace {

class oxCFileTest : public oxtest::TempDirTest {};

// Reads from the current position to the end, so the file is left at its end. A failing read stops
// the loop just as the end of the file does.
std::string contentOf(oxCFile& f) {
    std::string s;
    char buf[64];
    for (;;) {
        const int n = f.read(buf, sizeof buf);
        if (n <= 0)
            break;
        s.append(buf, size_t(n));
    }
    return s;
}

// The count includes the "." and ".." entries and the descriptor opendir itself uses. Only the
// difference between two counts has a meaning.
int openDescriptors() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d))
            ++n;
        closedir(d);
    }
    return n;
}

} // namespace

TEST_F(oxCFileTest, ReadModesSearchTheNameThenEachPathInOrderLowerCased) {
    oxCFile::addPath("P1");
    oxCFile::addPath("p2");
    // Each step adds a file that must win over the one before: first only p2 has it, then P1,
    // which was added earlier, and last the bare name, which is tried before any path.
    writeBytes("p2/foo.txt", "second path");
    oxCFile f;
    ASSERT_TRUE(f.open("Foo.TXT", oxFILE_READ));
    EXPECT_STREQ(f.getFilename(), "foo.txt");
    EXPECT_EQ(contentOf(f), "second path");

    writeBytes("P1/foo.txt", "first path");
    ASSERT_TRUE(f.open("Foo.TXT", oxFILE_MEMORY));
    EXPECT_EQ(contentOf(f), "first path");

    writeBytes("foo.txt", "name alone");
    ASSERT_TRUE(f.open("FOO.txt", oxFILE_READ));
    EXPECT_EQ(contentOf(f), "name alone");

    EXPECT_FALSE(f.open("missing.txt", oxFILE_READ));
    // The object still had a file open from the step before. A failed open leaves it closed and
    // does not fall back to the old file.
    EXPECT_FALSE(f.isOpen());
    EXPECT_FALSE(f.open(nullptr, oxFILE_READ));
}

TEST_F(oxCFileTest, GetFullPathNameReportsTheNameThatOpened) {
    oxCFile::addPath("a");
    oxCFile::addPath("b");
    writeBytes("b/x.dat", "x");
    char out[260];
    ASSERT_TRUE(oxCFile::getFullPathName("x.dat", out));
    EXPECT_STREQ(out, "b\\x.dat");
    EXPECT_FALSE(oxCFile::getFullPathName("y.dat", out));
    // On failure the buffer holds the last name tried, here the one in the last search path.
    EXPECT_STREQ(out, "b\\y.dat");
}

TEST_F(oxCFileTest, WriteModesDoNotSearchAndCreateInTheWorkingFolder) {
    oxCFile::addPath("p");
    // This file is a decoy: a search, as the read modes make it, would find and overwrite it.
    writeBytes("p/new.txt", "in the path");
    oxCFile f;
    ASSERT_TRUE(f.open("New.txt", oxFILE_WRITE));
    EXPECT_EQ(f.write("abc", 3), 3);
    f.close();
    EXPECT_EQ(readBytes("new.txt"), "abc");
    EXPECT_EQ(readBytes("p/new.txt"), "in the path");

    ASSERT_TRUE(f.open("new.txt", oxFILE_READWRITE)); // opened, not emptied
    EXPECT_EQ(f.getLength(), 3);
    // A file on disk may be positioned at its end, where the next writes append. A memory image
    // refuses that position.
    ASSERT_TRUE(f.setPos(3));
    EXPECT_TRUE(f.putByte('d'));
    EXPECT_TRUE(f.writeString("%s-%i", "e", 5));
    // Writing nothing counts as success, so zero bytes written is not taken for a failure.
    EXPECT_TRUE(f.writeString("%s", ""));
    f.close();
    EXPECT_EQ(readBytes("new.txt"), "abcde-5");

    ASSERT_TRUE(f.open("other.txt", oxFILE_READWRITE)); // created when missing
    f.close();
    EXPECT_TRUE(fs::exists("other.txt"));

    ASSERT_TRUE(f.open("new.txt", oxFILE_READWRITE_NEW)); // emptied
    EXPECT_EQ(f.getLength(), 0);
    EXPECT_EQ(f.getMode(), oxFILE_READWRITE_NEW);
}

TEST_F(oxCFileTest, EmptyFileInMemoryMode) {
    writeBytes("empty.bin", "");
    oxCFile f;
    ASSERT_TRUE(f.open("empty.bin", oxFILE_MEMORY));
    EXPECT_EQ(f.getLength(), 0);
    char c;
    EXPECT_EQ(f.read(&c, 1), 0);
    EXPECT_EQ(f.getByte(), -1);
    // A position must lie below the length, so an empty image has no valid position, not even 0.
    EXPECT_FALSE(f.setPos(0));
    EXPECT_EQ(f.getData(), nullptr);
}

TEST_F(oxCFileTest, MemoryImagePositions) {
    writeBytes("five.bin", "abcde");
    oxCFile f;
    ASSERT_TRUE(f.open("five.bin", oxFILE_MEMORY));
    // Valid positions are 0 to 4 for five bytes. A refused move leaves the position where it was.
    EXPECT_FALSE(f.setPos(5));
    EXPECT_FALSE(f.setPos(-1));
    EXPECT_EQ(f.getPos(), 0);
    ASSERT_TRUE(f.setPos(4));
    EXPECT_EQ(f.getByte(), 'e');
    // Reading may bring the position to 5, though setPos may not. A read at the end gives -1 and
    // does not move it further.
    EXPECT_EQ(f.getByte(), -1);
    EXPECT_EQ(f.getPos(), 5);
    ASSERT_TRUE(f.setPos(1));
    char buf[10];
    // Ten bytes are asked for at position 1 and only four remain, so the read is short and gives
    // the number it got.
    EXPECT_EQ(f.read(buf, 10), 4);
    EXPECT_EQ(std::string(buf, 4), "bcde");
    EXPECT_EQ(f.read(nullptr, 4), 0);
    EXPECT_EQ(f.read(buf, 0), 0);
}

TEST_F(oxCFileTest, CrcOfTheCheckTextKeepsThePosition) {
    writeBytes("check.txt", "123456789");
    for (oxFileMode mode : {oxFILE_READ, oxFILE_MEMORY}) {
        oxCFile f;
        ASSERT_TRUE(f.open("check.txt", mode));
        // The start position is moved on purpose: the checksum must cover all nine bytes, not just
        // those from the 4 on, and then put the position back so that the 4 is read next.
        ASSERT_TRUE(f.setPos(3));
        EXPECT_EQ(f.getCRC(), 0xCBF43926u) << mode;
        EXPECT_EQ(f.getPos(), 3) << mode;
        EXPECT_EQ(f.getByte(), '4') << mode;
    }
    EXPECT_EQ(oxCRC32(0, "123456789", 9), 0xCBF43926u);
    // An earlier result passed as the start value continues the checksum, so a text may be fed in
    // pieces.
    EXPECT_EQ(oxCRC32(oxCRC32(0, "1234", 4), "56789", 5), 0xCBF43926u);
}

TEST_F(oxCFileTest, CrcEqualsZlibOnASetOfFiles) {
    std::mt19937 rng(7);
    // The sizes sit on both sides of 8 and 1024, where a checksum working in blocks would change
    // its handling, and include the empty file.
    const size_t sizes[] = {0, 1, 7, 8, 9, 1023, 1024, 1025, 4099, 100000};
    for (size_t size : sizes) {
        std::string bytes(size, '\0');
        for (char& c : bytes)
            c = char(rng());
        writeBytes("data.bin", bytes);
        const uint32_t reference = uint32_t(
            crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), uInt(size)));
        for (oxFileMode mode : {oxFILE_READ, oxFILE_MEMORY}) {
            oxCFile f;
            ASSERT_TRUE(f.open("data.bin", mode));
            EXPECT_EQ(f.getCRC(), reference) << "size " << size << " mode " << mode;
        }
    }
}

TEST_F(oxCFileTest, TimeStringInTheDosForm) {
    writeBytes("dated.txt", "d");
    // Access and write time differ by one second, yet both print as second 4, since an odd second
    // is cut to the even one below. The numbers carry no leading zeros.
    struct timespec times[2] = {{983955904, 0}, {983955905, 0}}; // 2001-03-07 09:05:04 / :05
    ASSERT_EQ(utimensat(AT_FDCWD, "dated.txt", times, 0), 0);
    oxCFile f;
    char out[64] = "untouched";
    // With no file open the call fails and leaves the buffer alone.
    EXPECT_FALSE(f.getTimeString(oxFILETIME_WRITE, out));
    EXPECT_STREQ(out, "untouched");
    ASSERT_TRUE(f.open("dated.txt", oxFILE_READ));
    ASSERT_TRUE(f.getTimeString(oxFILETIME_ACCESS, out));
    EXPECT_STREQ(out, "9:5.4  7 Mar 2001");
    ASSERT_TRUE(f.getTimeString(oxFILETIME_WRITE, out));
    EXPECT_STREQ(out, "9:5.4  7 Mar 2001"); // two-second resolution
    EXPECT_TRUE(f.getTimeString(oxFILETIME_CREATION, out));
    // The value 3 is none of the three modes used above and must be refused.
    EXPECT_FALSE(f.getTimeString(static_cast<oxFileTimeMode>(3), out));
}

TEST_F(oxCFileTest, FindNeedsSearchPaths) {
    writeBytes("here.txt", "h");
    // The file lies in the working folder, but the wildcard search covers only the added paths,
    // unlike open, which tries the bare name first.
    EXPECT_EQ(oxCFile::findFirst("*.txt"), nullptr);
    EXPECT_EQ(oxCFile::findNext(), nullptr);
}

TEST_F(oxCFileTest, FindWalksEveryPathInOrder) {
    writeBytes("one/b.oxs", "");
    writeBytes("one/A.oxs", "");
    writeBytes("one/skip.txt", "");
    writeBytes("three/a.oxs", "");
    fs::create_directories("two");
    fs::create_directories("one/dir.oxs");
    oxCFile::addPath("one");
    oxCFile::addPath("two");
    oxCFile::addPath("three");
    std::vector<std::string> found;
    // The pattern matches without regard to case, and a folder counts as a match too. Names come
    // without their path, sorted within each path ignoring case, so "A.oxs" precedes "b.oxs" while
    // the "a.oxs" of the third path comes last. The empty second path does not end the search.
    for (const char* n = oxCFile::findFirst("*.OXS"); n; n = oxCFile::findNext())
        found.push_back(n);
    EXPECT_EQ(found, (std::vector<std::string>{"A.oxs", "b.oxs", "dir.oxs", "a.oxs"}));
    EXPECT_EQ(oxCFile::findNext(), nullptr);
    EXPECT_EQ(oxCFile::findFirst("*.wav"), nullptr);
}

TEST_F(oxCFileTest, CreateDirectory) {
    EXPECT_TRUE(oxCFile::createDirectory("made"));
    EXPECT_TRUE(fs::is_directory("made"));
    EXPECT_FALSE(oxCFile::createDirectory("made"));
    EXPECT_FALSE(oxCFile::createDirectory(nullptr));
}

TEST_F(oxCFileTest, OpeningAnOpenFileClosesTheOldOneFirst) {
    writeBytes("a.txt", "a");
    writeBytes("b.txt", "b");
    oxCFile f;
    ASSERT_TRUE(f.open("a.txt", oxFILE_READ));
    // The count is taken with one file open, so it stays the same as long as each open gives back
    // the descriptor of the one before.
    const int before = openDescriptors();
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(f.open(i % 2 ? "a.txt" : "b.txt", oxFILE_MEMORY));
    EXPECT_EQ(openDescriptors(), before);
    // The loop opens b, a, b, a, b, so b is the file left open. Closing it then lowers the count
    // by one, which shows that a memory image holds its descriptor until it is closed.
    EXPECT_EQ(contentOf(f), "b");
    f.close();
    EXPECT_EQ(openDescriptors(), before - 1);
}

TEST_F(oxCFileTest, FailedWritesAreReportedAsFailures) {
    writeBytes("ro.txt", "r");
    oxCFile f;
    ASSERT_TRUE(f.open("ro.txt", oxFILE_READ));
    EXPECT_EQ(f.write("x", 1), -1);
    EXPECT_FALSE(f.putByte('x'));
    EXPECT_FALSE(f.writeString("text"));
    // On Linux /dev/full opens normally and fails every write for lack of space. The error must
    // show in the write call itself, not first at close.
    ASSERT_TRUE(f.open("/dev/full", oxFILE_WRITE));
    EXPECT_EQ(f.write("x", 1), -1);
    EXPECT_FALSE(f.writeString("%d", 5));
    f.close();
    EXPECT_EQ(f.write("x", 1), -1);
}

TEST_F(oxCFileTest, OverlongNamesAreRefused) {
    const std::string name(260, 'n');
    oxCFile f;
    EXPECT_FALSE(f.open(name.c_str(), oxFILE_WRITE));
    EXPECT_STREQ(f.getFilename(), "");
    std::error_code ec;
    // A name cut to 259 characters must not have been created instead. The error_code form is used
    // because file systems commonly refuse so long a name, and the other form would throw.
    EXPECT_FALSE(fs::exists(name.substr(0, 259), ec));
    // A path joined with a search path that would be too long is not tried.
    oxCFile::addPath(std::string(250, 'p').c_str());
    // Joined, the name would take 250 + 1 + 15 = 266 characters, more than the 260 already refused
    // above. The search pattern below is refused for its length as well.
    EXPECT_FALSE(f.open("abcdefghijk.txt", oxFILE_READ));
    EXPECT_EQ(oxCFile::findFirst(name.c_str()), nullptr);
}

TEST_F(oxCFileTest, ScrambledImageIsDescrambledOnRequest) {
    // "descrambled text" as the scrambler stores 16 bytes (key 0xA5).
    writeBytes("scrambled.txt", "\xc1\xc0\xd2\xce\xdf\xcc\xd8\xc5\xd9\xc0\xc1\x9b\x31\xc0\x35\x37");
    oxCFile f;
    ASSERT_TRUE(f.open("scrambled.txt", oxFILE_MEMORY));
    // The image is changed in memory, so this call comes before the reading.
    f.decryptBuffer();
    EXPECT_EQ(contentOf(f), "descrambled text");
    // Only a memory image is descrambled.
    ASSERT_TRUE(f.open("scrambled.txt", oxFILE_READ));
    // In read mode the call does nothing, and the bytes come as they are stored.
    f.decryptBuffer();
    EXPECT_EQ(contentOf(f).substr(0, 2), "\xc1\xc0");
}

TEST_F(oxCFileTest, AClosedOrFinishedSearchAnswersNothing) {
    writeBytes("one/a.oxs", "");
    writeBytes("one/b.oxs", "");
    writeBytes("two/c.oxs", "");
    oxCFile::addPath("one");
    oxCFile::addPath("two");
    ASSERT_STREQ(oxCFile::findFirst("*.oxs"), "a.oxs");
    oxCFile::findClose();
    EXPECT_EQ(oxCFile::findNext(), nullptr) << "a closed search does not go on to the next path";
    EXPECT_EQ(oxCFile::findNext(), nullptr);
    // Run to its end, a search stays finished until the next findFirst.
    ASSERT_STREQ(oxCFile::findFirst("*.oxs"), "a.oxs");
    EXPECT_STREQ(oxCFile::findNext(), "b.oxs");
    EXPECT_STREQ(oxCFile::findNext(), "c.oxs");
    EXPECT_EQ(oxCFile::findNext(), nullptr);
    EXPECT_EQ(oxCFile::findNext(), nullptr);
    // A new findFirst starts again from the first path. Nothing there matches "c.*", so the result
    // comes from the second.
    EXPECT_STREQ(oxCFile::findFirst("c.*"), "c.oxs");
}

TEST(oxCRC32, EveryLengthAlignmentAndStartEqualsZlib) {
    std::mt19937 rng(11);
    // The 64 extra bytes leave room for the offsets; the furthest read in the loops ends at 15 +
    // 1100.
    std::vector<unsigned char> bytes(4096 + 64);
    for (unsigned char& b : bytes)
        b = static_cast<unsigned char>(rng());
    // The offsets 0, 5, 10 and 15 leave remainders 0, 5, 2 and 7 when divided by 8, so the data
    // starts at different places within a machine word.
    for (size_t offset = 0; offset < 16; offset += 5) {
        for (size_t length = 0; length <= 1100; ++length) {
            const unsigned char* p = bytes.data() + offset;
            // Every third length starts from 0 and the others from a random value, which checks
            // continuing a running checksum as well as beginning one.
            const uint32_t start = length % 3 ? uint32_t(rng()) : 0u;
            const uint32_t reference = uint32_t(crc32(start, p, uInt(length)));
            ASSERT_EQ(oxCRC32(start, p, length), reference) << offset << " " << length;
        }
    }
    EXPECT_EQ(oxCRC32(0, bytes.data(), bytes.size()),
              uint32_t(crc32(0, bytes.data(), uInt(bytes.size()))));
}

// The staged data, read as the game reads it: from stage/bin, through "..\" paths.
TEST(oxCFileStaged, MixedCaseDataPathResolvesOnACaseSensitiveFileSystem) {
    // The search paths are shared by all oxCFile objects, so paths from earlier tests are removed
    // here and this test's own path at its end.
    oxCFile::resetPaths();
    oxCFile f;
    ASSERT_TRUE(f.open("..\\SYMBOLS\\OXC_Symbols.H", oxFILE_MEMORY)) << fs::current_path();
    EXPECT_GT(f.getLength(), 1000);
    EXPECT_EQ(f.getByte(), '/');
    oxCFile::addPath("..\\symbols");
    ASSERT_TRUE(f.open("oxc_symbols.h", oxFILE_READ));
    oxCFile::resetPaths();
}

TEST(oxCFileStaged, ShippedDataComesOnlyFromTheGameRootWhileRegisteredFilesLiveInTheUserFolder) {
    const fs::path root = sys::gameRoot();
    const fs::path user = sys::userFolder();
    ASSERT_TRUE(fs::exists(root / "Symbols" / "oxc_symbols.h")) << root;
    // A stale copy in the user folder is never read for shipped data.
    writeBytes(user / "Symbols" / "oxc_symbols.h", "stale");
    oxCFile f;
    ASSERT_TRUE(f.open("..\\Symbols\\oxc_symbols.h", oxFILE_MEMORY));
    // The stale copy is five bytes long, so a length above 1000 proves that the file came from the
    // game root.
    EXPECT_GT(f.getLength(), 1000);
    f.close();

    // A registered file is written to the user folder and read back from there.
    ASSERT_TRUE(sys::registerWritable("jxtest.qed"));
    // The name was registered in lower case and still matches, since open lower-cases what it is
    // given. A bare name belongs to the bin folder, so the file lands in bin under the user
    // folder.
    ASSERT_TRUE(f.open("JXTEST.qed", oxFILE_WRITE));
    EXPECT_TRUE(f.writeString("settings %d", 1));
    f.close();
    EXPECT_EQ(readBytes(user / "bin" / "jxtest.qed"), "settings 1");
    EXPECT_FALSE(fs::exists(root / "bin" / "jxtest.qed"));
    ASSERT_TRUE(f.open("jxtest.qed", oxFILE_MEMORY));
    EXPECT_EQ(contentOf(f), "settings 1");
    f.close();
    // The file still exists in the user folder after this. Only the registration made it visible,
    // so the open below must fail.
    sys::clearWritable();
    EXPECT_FALSE(f.open("jxtest.qed", oxFILE_READ)); // unregistered: only the game root counts
}

// The game root is read-only: a write that was not registered is refused and said.
TEST(oxCFileStaged, UnregisteredWritesUnderTheGameRootAreRefusedAndReported) {
    // A lambda without captures can become a plain function pointer and may still use a static
    // variable, so the list is static. It is cleared because it would outlive a repeated run.
    static std::vector<std::string> errors;
    errors.clear();
    sys::setErrorCallback([](const char* text) { errors.push_back(text); });
    const fs::path root = sys::gameRoot();
    const fs::path target = root / "GfxData" / "jx_refused_write.oxs";
    oxCFile f;
    EXPECT_FALSE(f.open("..\\GfxData\\jx_refused_write.oxs", oxFILE_WRITE));
    EXPECT_FALSE(oxCFile::createDirectory("..\\jx_refused_folder"));
    sys::setErrorCallback(nullptr);
    // The outcome is recorded and anything created is removed before the checks, so that a failing
    // run does not leave files in the game root.
    const bool written = fs::exists(target);
    const bool made = fs::exists(root / "jx_refused_folder");
    std::error_code ec;
    fs::remove(target, ec);
    fs::remove(root / "jx_refused_folder", ec);
    EXPECT_FALSE(written);
    EXPECT_FALSE(made);
    // Both refusals must be reported, in the order of the calls. The ASSERT stops the test before
    // a missing entry is indexed.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("the game root is read-only"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("jx_refused_folder"), std::string::npos) << errors[1];
}
