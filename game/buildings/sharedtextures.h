// The shared texture table: sixteen textures of the interface and the effects (the crater decal,
// the minimap, the panels and frames, the compass), filled from the scene once per scene and
// read by index by the overlay, the decals and the widgets.
#pragma once

class oxCScene;
class oxCTexture;

// Fills the table from the scene's textures, once (until the next reset).
void loadSharedTextures(oxCScene* scene);
// The entry 0..15; null for any other index or while the table is empty.
oxCTexture* getSharedTexture(int index);
// Empties the table and forgets the trail textures (scene clean-up).
void resetTrailTextures();

// The three trail textures, made by the first trail of a scene and registered with it: the tank
// tracks ("tankTracks"), the wake ("boatwake") and the vapour trail ("airvapor"); null until then.
enum : int { kTankTracksTexture = 0, kBoatWakeTexture = 1, kAirVapourTexture = 2, kTrailTextures };
extern oxCTexture* trailTextures[kTrailTextures];
