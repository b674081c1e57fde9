// nodeUtil: the node helpers the world objects share: the line of sight between two models over
// the attribute grid, the node search by name pattern and the shadow set-up of a model.
// Declared here as far as the command objects and the vehicles use them; their code comes with
// the line-of-sight tests.
#pragma once

class oxCNode;
class oxCTexture;

namespace nodeUtil {

// Whether the line between the two nodes is free over the attribute grid (bothAir: both ends
// fly); true when either node is missing.
bool hasLineOfSight(oxCNode* a, oxCNode* b, bool bothAir);
// The first node under root whose name matches the wildcard pattern (lower-cased, at most 31
// characters); the root itself when none does.
oxCNode* findNode(oxCNode* root, const char* pattern);
// The shadow mode on the node and its meshes.
void setShadowModes(oxCNode* node, int mode, int unused);
// Every light under the node on.
void enableLights(oxCNode* node);
// The texture that explosions in water splash with; null before it is loaded.
oxCTexture* getSplashTexture();

// ---- Used by the ghost models ----
// Clears option 0x80000 (the infection marking) over the whole tree.
void clearTreeOption80000(oxCNode* root);
// The alpha over the whole tree.
void setTreeAlpha(oxCNode* root, float alpha);
// ---- End of the ghost models ----

} // namespace nodeUtil
