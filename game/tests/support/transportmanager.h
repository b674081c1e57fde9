// The computer players' transport manager for the tests of its callers: the real manager, given
// to a player, and a way to fill its requests so that it refuses the next ride.
#pragma once

#include "ai/aimanagers.h"
#include "ai/transport.h"
#include "players/player.h"
#include "world/objpos.h"

#include <initializer_list>

namespace jxtest {

inline aiTransportManager* giveTransport(player* p) {
    if (!p->getBoltOns())
        p->setBoltOns(new aiBoltOnManagerManager);
    if (aiTransportManager* transport = findTransportManager(p))
        return transport;
    return static_cast<aiTransportManager*>(
        p->getBoltOns()->addBoltOn(aiBoltOnManager::kTransport, 0, 0));
}

// A fresh manager in place of the player's.
inline aiTransportManager* resetTransport(player* p) {
    if (p->getBoltOns())
        while (p->getBoltOns()->removeBoltOn(aiBoltOnManager::kTransport)) {
        }
    return giveTransport(p);
}

// The request in use that holds the rider; null when none does.
inline const aiTransportManager::request* requestOf(const aiTransportManager* transport,
                                                    uint32_t rider) {
    for (const aiTransportManager::request& r : transport->requests)
        for (uint32_t handle : r.passengers)
            if (r.inUse && rider != 0 && handle == rider)
                return &r;
    return nullptr;
}

// Opens the first request for the riders (up to twelve) between two zones, with the vehicle
// attached when one is given, at its pickup (trips 0) or under way (one trip started).
inline aiTransportManager::request& openRequest(aiTransportManager* transport,
                                                std::initializer_list<uint32_t> riders,
                                                int32_t fromZone, int32_t toZone,
                                                uint32_t vehicle = 0, bool underWay = false) {
    aiTransportManager::request& r = transport->requests[0];
    if (!r.inUse)
        ++transport->activeRequests;
    r = aiTransportManager::request();
    r.inUse = true;
    for (uint32_t rider : riders)
        if (r.passengerCount < aiTransportManager::kMaxPassengers)
            r.passengers[r.passengerCount++] = rider;
    r.pickupZone = fromZone;
    r.dropOffZone = toZone;
    r.vehicle = vehicle;
    r.vehicleAttached = vehicle != 0;
    r.tripsStarted = underWay ? 1 : 0;
    return r;
}

// Opens requests until all are in use (riders of handles that name nobody, at places far apart
// so that none share), so that the next ride is refused.
inline void fillTransportRequests(aiTransportManager* transport) {
    for (uint32_t i = 0; transport->activeRequests < aiTransportManager::kMaxRequests; ++i)
        transport->requestTransport(0x7fff0000u + i, objpos(float(i % 8) * 40.0f, 0, 0),
                                    objpos(float(i / 8) * 40.0f, 0, 500));
}

} // namespace jxtest
