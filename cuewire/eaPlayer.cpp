// eaCPlayer: its record and factory.
#include "eaPlayer.h"

#include "poArchive.h"
#include "poDynCreate.h"

namespace {
// Registers a factory for the record under its class name and passes its four fields through an
// archive in fixed order.
poNDynCreate::factory<eaCPlayer> playerFactory("eaCPlayer");
} // namespace

void eaCPlayer::serialize(poCArchive& archive, bool loading) {
    archive.serialize(kind, loading);
    archive.serialize(teamMask, loading);
    archive.serialize(active, loading);
    archive.serialize(gamePlayer, loading);
}
