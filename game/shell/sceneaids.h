// Scene aids and terrain queries: the camera helpers. The aids themselves are C3dEngine's
// (shell/c3dengine.h); declared here as far as the front end uses them, their code comes with
// the scene aids.
#pragma once

#include "oxvector.h"

void centreCameraAt(const oxCVector3d& point);
