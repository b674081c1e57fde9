// The model cache by model slot: its deferred node returns. The cache's operations are
// C3dEngine's (shell/c3dengine.h); declared here as far as the front end uses them, their code
// comes with the model cache.
#pragma once

class oxCNode;

// Appends a node whose animation finished to the deferred returns.
void deferNodeRelease(oxCNode* node);
// End of frame: returns the deferred nodes to the database or their parking nodes.
void flushDeferredNodes();
