// The lock-step guard of simulation code (the scene update, animation, physics; later the game):
// what every machine of a network game computes must come out alike, so it may not draw from
// the C library's random generator or read the wall clock. This header poisons those names:
// any use after it is a compile error. Simulation draws from oxCRandom and reads time from the
// animation clock. Include it last, in an include block of its own after every other header
// (a header that names a poisoned function after it would no longer compile).
#pragma once

#include <cstdlib>
#include <ctime>

#pragma GCC poison rand srand time clock
