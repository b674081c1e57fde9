// Identifiers, compound addresses, the list of service providers, and which of them an
// interface can be initialised with.
#include "npaddress.h"
#include "npinterface.h"
#include "nptestsupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace nptest;

// Checks the text and byte forms of identifiers, then compound addresses, then the provider list
// and what npInterface answers for each provider. The address tests build a block from an array of
// elements, then read it back through the walking and lookup functions or hand it to
// initializeConnection. Callbacks are lambdas without captures, so they gather what they see
// through the context pointer and the test examines it after the call. No session is opened: the
// one open call is expected to fail.
TEST(NpGuid, TheTextFormReadsBackAndNothingElseIsAccepted) {
    npGuid g;
    ASSERT_TRUE(npGuidFromText("{36e95ee0-8577-11CF-960C-0080C7534E82}", g));
    EXPECT_EQ(g, npProviderTcpIp);
    char text[npGuidTextLength + 1];
    npGuidToText(g, text);
    EXPECT_STREQ(text, "{36E95EE0-8577-11CF-960C-0080C7534E82}");
    for (const char* bad :
         {"", "36E95EE0-8577-11CF-960C-0080C7534E82", "{36E95EE0-8577-11CF-960C-0080C7534E8}",
          "{36E95EE0-8577-11CF-960C-0080C7534E82}x", "{36E95EE0+8577-11CF-960C-0080C7534E82}",
          "{36E95EG0-8577-11CF-960C-0080C7534E82}"})
        EXPECT_FALSE(npGuidFromText(bad, g)) << bad;
    uint8_t bytes[16];
    npGuidToBytes(npProviderSerial, bytes);
    EXPECT_EQ(npGuidFromBytes(bytes), npProviderSerial);
    const npGuid a = npNewGuid(), b = npNewGuid();
    EXPECT_NE(a, b);
    EXPECT_FALSE(npIsNullGuid(a));
}

TEST(NpAddress, ACompoundAddressIsSizedBuiltAndWalkedElementByElement) {
    uint8_t provider[16];
    npGuidToBytes(npProviderSerial, provider);
    npComPortAddress port;
    port.port = 3;
    port.baudRate = 57600;
    port.flowControl = npFlowRtsDtr;
    const npAddressElement elements[2] = {{npAddrServiceProvider, provider, 16},
                                          {npAddrComPort, &port, sizeof port}};
    uint32_t size = 0;
    // The sizing call: no buffer and a size of 0 give npErrBufferTooSmall, and the size needed
    // comes back through the last argument.
    EXPECT_EQ(npCreateCompoundAddress(elements, 2, nullptr, size), npErrBufferTooSmall);
    // Each element costs 8 bytes on top of its data: 8 + 16 for the provider and 8 + 20 for the
    // port, 52 in all.
    EXPECT_EQ(size, 8u + 16 + 8 + 20);
    std::vector<uint8_t> block(size);
    // One byte short, 51, must be refused. It has its own variable because the call can write to
    // the size it is given, and size must stay 52 for the real build.
    uint32_t shortRoom = size - 1;
    EXPECT_EQ(npCreateCompoundAddress(elements, 2, block.data(), shortRoom), npErrBufferTooSmall);
    ASSERT_EQ(npCreateCompoundAddress(elements, 2, block.data(), size), npOk);

    struct Seen {
        std::vector<npAddressKind> kinds;
        npComPortAddress port;
    } seen;
    ASSERT_EQ(npEnumAddress(
                  block.data(), size,
                  [](npAddressKind kind, const void* data, uint32_t n, void* ctx) {
                      Seen& s = *static_cast<Seen*>(ctx);
                      s.kinds.push_back(kind);
                      // The length is compared first so that the copy cannot read past the
                      // element. Copying also avoids relying on the alignment of data inside the
                      // byte block.
                      if (kind == npAddrComPort && n == sizeof s.port)
                          std::memcpy(&s.port, data, n);
                      return true;
                  },
                  &seen),
              npOk);
    EXPECT_EQ(seen.kinds, (std::vector<npAddressKind>{npAddrServiceProvider, npAddrComPort}));
    EXPECT_EQ(seen.port.port, 3u);
    EXPECT_EQ(seen.port.baudRate, 57600u);
    EXPECT_EQ(seen.port.flowControl, npFlowRtsDtr);
    npGuid g;
    ASSERT_TRUE(npAddressProvider(block.data(), size, g));
    EXPECT_EQ(g, npProviderSerial);

    // A block whose element runs past its end is refused before any callback.
    std::vector<uint8_t> cut(block.begin(), block.end() - 1);
    int calls = 0;
    EXPECT_EQ(npEnumAddress(
                  cut.data(), uint32_t(cut.size()),
                  [](npAddressKind, const void*, uint32_t, void* ctx) {
                      ++*static_cast<int*>(ctx);
                      return true;
                  },
                  &calls),
              npErrInvalidParams);
    // The provider element, the first 24 bytes, is still whole in the cut block. A walk that
    // checked each element only on reaching it would have reported that one and left a count of 1.
    EXPECT_EQ(calls, 0);
    // The lookup refuses the block too, although the element it wants is undamaged.
    EXPECT_FALSE(npAddressProvider(cut.data(), uint32_t(cut.size()), g));
}

TEST(NpAddress, TheInternetAddressTextMustEndInsideItsElement) {
    const std::vector<uint8_t> block = tcpAddress("10.0.0.7:4000");
    char text[64];
    ASSERT_TRUE(npAddressInet(block.data(), uint32_t(block.size()), text, sizeof text));
    EXPECT_STREQ(text, "10.0.0.7:4000");
    uint8_t provider[16];
    npGuidToBytes(npProviderTcpIp, provider);
    // Three characters and no terminating zero. Building accepts them, since the block carries a
    // length for each element; it is the reading side, npAddressInet and initializeConnection,
    // that must refuse them.
    const char unterminated[3] = {'a', 'b', 'c'};
    const npAddressElement e[2] = {{npAddrServiceProvider, provider, 16},
                                   {npAddrInet, unterminated, 3}};
    uint8_t bad[64];
    uint32_t size = sizeof bad;
    ASSERT_EQ(npCreateCompoundAddress(e, 2, bad, size), npOk);
    EXPECT_FALSE(npAddressInet(bad, size, text, sizeof text));
    npInterface iface;
    EXPECT_EQ(iface.initializeConnection(bad, size), npErrInvalidParams);
}

TEST(NpAddress, FourProvidersAreListedOnceEachAndOnlyTcpIpWorks) {
    struct Listed {
        std::vector<npGuid> guids;
        std::vector<std::vector<uint8_t>> addresses;
    } listed;
    // Two passes, each into an emptied record, show that listing again neither adds entries nor
    // drops them.
    for (int pass = 0; pass < 2; ++pass) {
        listed = {};
        ASSERT_EQ(npEnumProviders(
                      kApp,
                      [](const npProviderInfo& p, void* ctx) {
                          Listed& l = *static_cast<Listed*>(ctx);
                          l.guids.push_back(p.guid);
                          const uint8_t* a = static_cast<const uint8_t*>(p.address);
                          // The bytes are copied because the addresses are used after the
                          // enumeration has returned, and nothing here relies on the callback's
                          // pointer lasting that long.
                          l.addresses.emplace_back(a, a + p.addressSize);
                          EXPECT_NE(std::string(p.name), "");
                          return true;
                      },
                      &listed),
                  npOk);
        EXPECT_EQ(listed.guids.size(), 4u);
    }
    // The order matters as well as the content, because the answers below are matched to the
    // providers by index.
    const std::vector<npGuid> expected{npProviderIpx, npProviderTcpIp, npProviderModem,
                                       npProviderSerial};
    EXPECT_EQ(listed.guids, expected);
    // Being listed does not mean being usable: only the entry at index 1, TCP/IP, initialises, and
    // the other three answer npErrUnavailable.
    const npResult answers[4] = {npErrUnavailable, npOk, npErrUnavailable, npErrUnavailable};
    for (size_t i = 0; i < 4; ++i) {
        // A new interface for each address, since one that is already initialised refuses a second
        // attempt, as checked below.
        npInterface iface;
        EXPECT_EQ(iface.initializeConnection(listed.addresses[i].data(),
                                             uint32_t(listed.addresses[i].size())),
                  answers[i])
            << i;
    }
    npInterface twice;
    const std::vector<uint8_t> tcp = tcpAddress("");
    ASSERT_EQ(twice.initializeConnection(tcp.data(), uint32_t(tcp.size())), npOk);
    // Even the same address is refused the second time. The getCaps call after it shows that the
    // refusal leaves the first initialisation working.
    EXPECT_EQ(twice.initializeConnection(tcp.data(), uint32_t(tcp.size())),
              npErrAlreadyInitialized);
    npCaps caps;
    ASSERT_EQ(twice.getCaps(caps), npOk);
    EXPECT_TRUE(caps.flags & npCapsAsyncSupported);
    EXPECT_EQ(caps.maxMessageSize, npMaxMessageSize);

    // An unknown provider, and calls before any initialisation.
    uint8_t unknown[16];
    // A newly made identifier matches none of the four providers. The answer expected is
    // npErrNoServiceProvider, distinct from the npErrUnavailable of a provider that is known but
    // does not work.
    npGuidToBytes(npNewGuid(), unknown);
    const npAddressElement e{npAddrServiceProvider, unknown, 16};
    // Room enough for the single element, which takes 8 + 16 = 24 bytes.
    uint8_t block[32];
    uint32_t size = sizeof block;
    npCreateCompoundAddress(&e, 1, block, size);
    npInterface fresh;
    EXPECT_EQ(fresh.initializeConnection(block, size), npErrNoServiceProvider);
    // The failed attempt above must leave the interface uninitialised, so enumerating and opening
    // are both refused on the same object.
    EXPECT_EQ(fresh.enumSessions(
                  kApp, 10, [](const npSessionDesc*, bool, void*) { return true; }, nullptr),
              npErrUninitialized);
    EXPECT_EQ(fresh.open(sessionDesc("x"), npOpenCreate), npErrUninitialized);
}
