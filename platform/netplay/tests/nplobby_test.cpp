// The lobby: its settings file read as outside input, the size query, the write-back, "not
// lobbied" without the file, and connecting into the lobby's session.
#include "nplobby.h"
#include "nptestsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace nptest;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, not an error.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Each call makes a new session instance. A test that needs host and joiner in the same session
// has to copy one result instead of calling this twice.
npConnectionSettings sampleSettings(npLobbyRole role) {
    npConnectionSettings s;
    s.role = role;
    npSetName(s.playerName, "Anna");
    npSetName(s.address, "127.0.0.1");
    npSetName(s.map, "level03");
    s.desc = sessionDesc("Friday game", 4, 0x2044);
    s.desc.instance = npNewGuid();
    s.desc.user2 = 1;
    return s;
}

// Points the lobby at a settings file under JX_HOME for the length of one test. The file is not
// created here, and it stays behind afterwards, so each test writes its own content before it
// reads.
class NpLobby : public testing::Test {
  protected:
    void SetUp() override {
        // JX_HOME has to be set before the test runs: a path cannot be built from the null pointer
        // that getenv gives otherwise.
        path = fs::path(std::getenv("JX_HOME")) / "lobby.txt";
        fs::create_directories(path.parent_path());
        setenv("JX_LOBBY_SETTINGS", path.c_str(), 1);
    }
    // Without this the variable would leak into later tests of the same process, which would then
    // count as lobbied.
    void TearDown() override { unsetenv("JX_LOBBY_SETTINGS"); }
    // Opening empties the old file, and the temporary stream is closed at the end of the
    // statement, so the text is in place before the next line runs. Binary mode keeps line ends
    // and zero bytes as given.
    void write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    fs::path path;
};

// Expectations rather than assertions, so one run reports all fields that differ. Names are
// compared as text, since the bytes behind their end do not matter.
void expectSame(const npConnectionSettings& a, const npConnectionSettings& b) {
    EXPECT_EQ(a.role, b.role);
    EXPECT_STREQ(a.playerName, b.playerName);
    EXPECT_STREQ(a.address, b.address);
    EXPECT_STREQ(a.map, b.map);
    EXPECT_STREQ(a.desc.name, b.desc.name);
    EXPECT_EQ(a.desc.instance, b.desc.instance);
    EXPECT_EQ(a.desc.application, b.desc.application);
    EXPECT_EQ(a.desc.flags, b.desc.flags);
    EXPECT_EQ(a.desc.maxPlayers, b.desc.maxPlayers);
    EXPECT_EQ(a.desc.currentPlayers, b.desc.currentPlayers);
    EXPECT_EQ(a.desc.user1, b.desc.user1);
    EXPECT_EQ(a.desc.user2, b.desc.user2);
}

} // namespace

// The suite has its own name because GoogleTest does not allow TEST and TEST_F to share one.
TEST(NpLobbyNone, WithoutTheSettingsFileTheProgramWasNotLobbied) {
    // The variable may have been inherited from the shell that started the tests.
    unsetenv("JX_LOBBY_SETTINGS");
    npLobby lobby;
    uint32_t size = 0;
    EXPECT_EQ(lobby.getConnectionSettings(nullptr, size), npErrNotLobbied);
    EXPECT_EQ(lobby.setConnectionSettings(npConnectionSettings{}), npErrNotLobbied);
    std::unique_ptr<npInterface> iface;
    EXPECT_EQ(lobby.connect(iface), npErrNotLobbied);
    EXPECT_EQ(iface, nullptr);
}

TEST_F(NpLobby, SettingsWrittenBackReadTheSameAfterTheSizeQuery) {
    const npConnectionSettings s = sampleSettings(npLobbyJoin);
    npLobby lobby;
    ASSERT_EQ(lobby.setConnectionSettings(s), npOk);
    // No buffer and a size of 0 ask how much room is needed; the answer comes back in size
    // together with the error.
    uint32_t size = 0;
    EXPECT_EQ(lobby.getConnectionSettings(nullptr, size), npErrBufferTooSmall);
    EXPECT_EQ(size, sizeof(npConnectionSettings));
    npConnectionSettings back;
    // One byte short must fail as well. It has its own variable because the call can write to its
    // size argument, and size is still needed for the real read.
    uint32_t shortRoom = size - 1;
    EXPECT_EQ(lobby.getConnectionSettings(&back, shortRoom), npErrBufferTooSmall);
    ASSERT_EQ(lobby.getConnectionSettings(&back, size), npOk);
    expectSame(back, s);
    // The write replaced the file whole; nothing is left beside it.
    for (const auto& e : fs::directory_iterator(path.parent_path()))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    // Flags are written as eight hexadecimal digits; the search looks at the file's text, which
    // the comparison above cannot see.
    EXPECT_NE(slurp(path).find("session.flags = 0x00002044"), std::string::npos);
}

TEST_F(NpLobby, AHandWrittenFileWithCommentsAndSpacesIsRead) {
    // Mixes both kinds of line end, and puts spaces before the key, around the equals sign and
    // after the value; none of them may end up in what is read.
    write("# written by a launcher\r\n"
          "  role   =   host  \r\n"
          "player = Bert\n"
          "\n"
          "session.application = {A569BB80-575D-11D1-9C11-008048A9B101}\n"
          "session.maxplayers = 0x8\n");
    npLobby lobby;
    npConnectionSettings s;
    uint32_t size = sizeof s;
    ASSERT_EQ(lobby.getConnectionSettings(&s, size), npOk);
    EXPECT_EQ(s.role, npLobbyHost);
    EXPECT_STREQ(s.playerName, "Bert");
    EXPECT_EQ(s.desc.application, kApp);
    // Numbers may be given in hexadecimal: 0x8 reads as 8.
    EXPECT_EQ(s.desc.maxPlayers, 8u);
    // Keys that the file leaves out do not make it invalid: the instance stays null and the map
    // empty.
    EXPECT_TRUE(npIsNullGuid(s.desc.instance));
    EXPECT_STREQ(s.map, "");
}

TEST_F(NpLobby, ABadFileIsRefusedWithTheReason) {
    const std::string base = "role = host\nplayer = Bert\n"
                             "session.application = {A569BB80-575D-11D1-9C11-008048A9B101}\n";
    struct Case {
        std::string text;
        const char* reason;
    };
    // Values sit just past their limits: 4294967296 is 2 to the power of 32, one more than 32 bits
    // hold, and 70000 characters exceed the 65536 of 64 KB. The length limit applies to comment
    // lines too. The zero byte is added as a character, because a literal turned into a string
    // would end there.
    const Case cases[] = {
        {base + "colour = red\n", "line 4: unknown key \"colour\""},
        {base + "player = Carl\n", "line 4: \"player\" given twice"},
        {base + "session.maxplayers = 4294967296\n", "bad value for \"session.maxplayers\""},
        {base + "session.maxplayers = -1\n", "bad value for \"session.maxplayers\""},
        {base + "session.instance = {nonsense}\n", "bad value for \"session.instance\""},
        {base + "map = " + std::string(256, 'm') + "\n", "bad value for \"map\""},
        {base + "map = a\tb\n", "bad value for \"map\""},
        {base + "just words\n", "line 4: is not \"key = value\""},
        {base + std::string("map = a") + '\0' + "b\n", "line 4: holds a zero byte"},
        {base + "# " + std::string(1100, 'c') + "\n", "line 4: longer than 1024 characters"},
        {"role = spectator\n", "bad value for \"role\""},
        {"role = join\nplayer = x\n", "\"session.application\" is missing"},
        {std::string(70000, '#'), "larger than 64 KB"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so that a message from the case before cannot satisfy the
        // check.
        SinkCapture sink;
        write(c.text);
        npLobby lobby;
        npConnectionSettings s;
        uint32_t size = sizeof s;
        // All cases return the same general error; what tells them apart is the reason that goes
        // to the sink.
        EXPECT_EQ(lobby.getConnectionSettings(&s, size), npErrGeneric) << c.reason;
        EXPECT_TRUE(sink.saw(c.reason, 0)) << c.reason;
    }
    // The variable still names the file, so the program counts as lobbied and the missing file is
    // an error, unlike the case without the variable.
    fs::remove(path);
    SinkCapture sink;
    npLobby lobby;
    npConnectionSettings s;
    uint32_t size = sizeof s;
    EXPECT_EQ(lobby.getConnectionSettings(&s, size), npErrGeneric);
    EXPECT_TRUE(sink.saw("cannot be read", 0));
}

TEST_F(NpLobby, TheHostAndTheJoinerConnectIntoTheLobbysSession) {
    // Has to come before the first connect, so that the sessions opened below use the loopback
    // settings.
    npSetConfig(loopbackConfig());
    npLobby lobby;
    npConnectionSettings hostSettings = sampleSettings(npLobbyHost);
    ASSERT_EQ(lobby.setConnectionSettings(hostSettings), npOk);
    std::unique_ptr<npInterface> host;
    // The host stays open to the end of the test; the joiner needs it running, and so does the
    // last check.
    ASSERT_EQ(lobby.connect(host), npOk);
    npSessionDesc hosted;
    ASSERT_EQ(host->getSessionDesc(hosted), npOk);
    EXPECT_EQ(hosted.instance, hostSettings.desc.instance);
    EXPECT_STREQ(hosted.name, "Friday game");

    // Copied from the host's settings to keep the same session instance, which is what both sides
    // have to agree on.
    npConnectionSettings joinSettings = hostSettings;
    joinSettings.role = npLobbyJoin;
    // With the address emptied the joiner is not told where the host is and has to find the
    // session without it.
    npSetName(joinSettings.address, "");
    ASSERT_EQ(lobby.setConnectionSettings(joinSettings), npOk);
    std::unique_ptr<npInterface> joiner;
    ASSERT_EQ(lobby.connect(joiner), npOk);
    npSessionDesc joined;
    ASSERT_EQ(joiner->getSessionDesc(joined), npOk);
    EXPECT_EQ(joined.instance, hostSettings.desc.instance);

    // A lobby session that is not there: nothing to join.
    joinSettings.desc.instance = npNewGuid();
    ASSERT_EQ(lobby.setConnectionSettings(joinSettings), npOk);
    std::unique_ptr<npInterface> none;
    EXPECT_EQ(lobby.connect(none), npErrNoSessions);
}
