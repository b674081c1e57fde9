// The network interface: one per connection a program makes. It is initialised with a compound
// address (npaddress.h) that chooses the provider (only internet TCP/IP works) and, for TCP/IP,
// where enumeration looks: an empty address text broadcasts on the local network, "host" or
// "host:port" asks that address only (the port being the hosts' enumeration port).
//
// Life of an interface: initializeConnection, enumSessions, then open a session (host a new one
// or join an enumerated one), create players and exchange messages, close. Sends queue and
// return at once; receive hands out the oldest waiting message for any local player, system
// messages (nptypes.h) with the sender id 0. Every call may be made from any thread; the
// receive signals are fired from the network thread.
#pragma once

#include "npconfig.h"
#include "npmailbox.h"
#include "nptypes.h"

#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <vector>

class npSession;

class npInterface {
  public:
    npInterface();
    // Closes an open session.
    ~npInterface();
    npInterface(const npInterface&) = delete;
    npInterface& operator=(const npInterface&) = delete;

    // Chooses the provider and its address. npErrUnavailable for IPX, modem and serial;
    // npErrNoServiceProvider for an unknown one; npErrInvalidParams for a malformed block;
    // npErrAlreadyInitialized the second time.
    npResult initializeConnection(const void* address, uint32_t size);
    // What sends can do: guaranteed, asynchronous, npMaxMessageSize bytes.
    npResult getCaps(npCaps& caps) const;

    // Lists the open, not full sessions of the application that answer within timeoutMs (0: the
    // configured time; asking one address ends as soon as it answers): one callback per
    // session, then one with timedOut set and no description, which is the last. A callback
    // answering false ends the enumeration at once.
    using SessionCallback = bool (*)(const npSessionDesc* desc, bool timedOut, void* context);
    npResult enumSessions(const npGuid& application, uint32_t timeoutMs, SessionCallback callback,
                          void* context);

    // npOpenCreate hosts the session described (name, flags, limits, user words, application;
    // the instance is made when null); npOpenJoin joins the enumerated session desc.instance.
    // A join fails within the configured connect time when its host does not answer.
    npResult open(const npSessionDesc& desc, npOpenMode mode);
    // Leaves the session (a host ends it for everybody); waiting messages are dropped.
    npResult close();
    npResult getSessionDesc(npSessionDesc& desc) const;
    // Host only: takes the flags, name, player limit and user words; every other machine gets
    // npSysSessionDesc.
    npResult setSessionDesc(const npSessionDesc& desc);

    // Creates a player of this machine; its messages fire `signal`. Only the host may create
    // the (one) server player. The other machines get npSysCreatePlayer.
    npResult createPlayer(npPlayerId& id, const char* name, npReceiveSignal signal, uint32_t flags);
    // Asks for a player of this machine to go. It stays listed until npSysDestroyPlayer about it
    // arrives, which it does on every machine, this one included.
    npResult destroyPlayer(npPlayerId id);
    // The players of the open session (session null or its instance), or of another enumerated
    // session, asked of its host.
    using PlayerCallback = bool (*)(npPlayerId id, const char* name, uint32_t flags, void* context);
    npResult enumPlayers(const npGuid* session, PlayerCallback callback, void* context);
    // The name with its terminating zero; npErrBufferTooSmall (size set) when it does not fit.
    npResult getPlayerName(npPlayerId id, char* name, uint32_t& size) const;
    npResult getPlayerFlags(npPlayerId id, uint32_t& flags) const;

    // Sends from a player of this machine to one player, or to npAllPlayers (every other
    // player, local ones included, each copy with its own receiver id). npOk once queued, or
    // npPending with npSendAsync (then npSysSendComplete follows, to the sender).
    npResult send(npPlayerId from, npPlayerId to, uint32_t flags, const void* data, uint32_t size,
                  void* context = nullptr, uint32_t* messageId = nullptr);
    // While one lives on a thread, what that thread sends through the interface goes out in a
    // few large writes when it ends, rather than one write a send: for a run of sends such as
    // a file's chunks. Sends from other threads go out at once as usual.
    class WriteBatch {
      public:
        explicit WriteBatch(npInterface& owner);
        ~WriteBatch();
        WriteBatch(const WriteBatch&) = delete;
        WriteBatch& operator=(const WriteBatch&) = delete;

      private:
        std::shared_ptr<npSession> session_;
    };
    // The calling thread, waiting for messages, reads the open session's connections itself
    // for at most timeoutMs or until `wakeFd` (its own) becomes readable; the receive signals
    // of what it reads fire on this thread (npsession.h). One round: the caller looks at what
    // it waits for and calls again. npErrNoSessions (at once) without an open session.
    npResult serveWhileWaiting(int wakeFd, uint32_t timeoutMs);
    npResult receive(npPlayerId& from, npPlayerId& to, void* buffer, uint32_t& size);
    // Messages waiting for the player (any local player when 0).
    npResult getMessageCount(npPlayerId player, uint32_t& count) const;

    // Test hook: faults done to the application messages this interface receives from now on.
    void setFaults(const npFaults& faults);

  private:
    struct Found {
        npSessionDesc desc;
        sockaddr_in address{};
    };
    std::shared_ptr<npSession> session() const;
    const Found* found(const npGuid& instance) const;
    // Adds a session to a list, or replaces the entry of the same instance.
    static void remember(std::vector<Found>& list, const Found& session);

    const npConfig config_;
    npMailbox mailbox_;
    mutable std::mutex lock_;
    std::shared_ptr<npSession> session_;
    bool initialized_ = false;
    std::string inet_;
    std::vector<Found> found_;
};
