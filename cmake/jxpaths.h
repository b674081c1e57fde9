// Where a test program or a benchmark finds the tree it was built from: the source folder, the
// staged tree and a test program's own data folder. Their values are compiled into one small
// generated source per build tree (and one per test program for its data folder), never into
// the compile line of the sources that read them, so that the compiler cache serves the same
// objects to every clone of the project whatever its folder (see jx_paths in JxTargets.cmake,
// which includes this header ahead of every source of the targets that link it).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif
const char* jxSourceDir(void);
const char* jxStageDir(void);
const char* jxTestDataDir(void);
#ifdef __cplusplus
}
#endif

#define JX_SOURCE_DIR jxSourceDir()
#define JX_STAGE_DIR jxStageDir()
#define JX_TEST_DATA_DIR jxTestDataDir()
