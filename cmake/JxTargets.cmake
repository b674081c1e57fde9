# Helpers that every folder uses to add its tests, benchmarks and fuzz targets, so that every
# build tree treats them alike.

set(JX_LSAN_SUPPRESSIONS ${CMAKE_SOURCE_DIR}/testing/lsan.supp)

# Unit tests are built in every tree but a tree of fuzz targets alone (JX_FUZZ without
# JX_SANITIZE).
set(JX_UNIT_TESTS OFF)
if(NOT JX_FUZZ OR JX_SANITIZE)
  find_package(GTest REQUIRED)
  set(JX_UNIT_TESTS ON)
endif()

# Benchmarks are optimised code run by hand: never sanitized, never in the fuzz tree.
set(JX_BENCHMARKS OFF)
if(NOT JX_SANITIZE AND NOT JX_FUZZ AND NOT JX_TSAN)
  find_package(benchmark QUIET)
  if(benchmark_FOUND)
    set(JX_BENCHMARKS ON)
    if(NOT TARGET jx_benchmarks)
      add_custom_target(jx_benchmarks)
    endif()
  endif()
endif()

# The environment every test runs in. Each test process makes its own JX_HOME below the
# base folder given here (see testing/test_main.cpp), so parallel tests never share one.
function(jx_test_environment out)
  set(env
    "JX_HOME=${CMAKE_BINARY_DIR}/test-home"
    "JX_ARTEFACTS=${CMAKE_BINARY_DIR}/test-artefacts"
    "SDL_VIDEODRIVER=offscreen"
    "SDL_AUDIODRIVER=dummy"
    "LIBGL_ALWAYS_SOFTWARE=1"
    # One rasterising thread per program: eight programs at once keep every processor busy, and
    # the software renderer's threads only added their hand-offs (a tenth of the runner scenes'
    # processor time). The pictures are the same.
    "LP_NUM_THREADS=1"
    "LSAN_OPTIONS=suppressions=${JX_LSAN_SUPPRESSIONS}:print_suppressions=0"
    # The sanitizer's tracking of dynamic thread-local storage (used by Mesa) can leave a bogus
    # record that crashes the leak scan at exit; the leak scan does not need it.
    # A 16 MB quarantine (256 by default) still catches a use soon after a free; with the larger
    # one every allocation took fresh pages, and the page faults of eight programs at once cost
    # the checked tests about a quarter of their processor time. Allocation stacks are kept 10
    # frames deep (30 by default) for the same reason. Freed memory is kept by the process, not
    # given back to the system every few seconds (allocator_release_to_os_interval_ms=-1): each
    # return was a madvise that flushed the address mappings of every processor the program's
    # threads ran on, and the pages were faulted in again at the next allocations; a runner
    # scene spent a tenth of its processor time so. It checks nothing. The shadow of a large
    # block is cleared by memset, not by mapping fresh pages over it or handing its pages back
    # (clear_shadow_mmap_threshold, 64 KB of shadow by default), which flushed those mappings
    # too: the front end's golden-image suite took 7 % less processor time, a units suite 4 %, a
    # runner scene 2 to 3 %. The shadow holds the same values either way.
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0:quarantine_size_mb=16:malloc_context_size=10:allocator_release_to_os_interval_ms=-1:clear_shadow_mmap_threshold=1099511627776"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  set(${out} "${env}" PARENT_SCOPE)
endfunction()

# jx_paths: the folders a test program or benchmark reads (JX_SOURCE_DIR, JX_STAGE_DIR and, for a
# test program, JX_TEST_DATA_DIR: see jxpaths.h, included ahead of every source of a target that
# links it). The values live in generated sources of the build tree only: an absolute folder in a
# compile line or a source's text would make a clone in another folder miss the compiler cache
# (ccache's base folder makes the paths of sources and include folders relative, never a path in
# a definition's value).
function(jx_paths_source out)
  string(REPLACE "\\" "\\\\" text "${ARGN}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
if(NOT TARGET jx_paths)
  jx_paths_source(jx_source_dir_text "${CMAKE_SOURCE_DIR}")
  jx_paths_source(jx_stage_dir_text "${JX_STAGE_DIR}")
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/jxpaths/jxpaths.c
    CONTENT "const char* jxSourceDir(void) {\n    return \"${jx_source_dir_text}\";\n}\n\nconst char* jxStageDir(void) {\n    return \"${jx_stage_dir_text}\";\n}\n"
    @ONLY)
  add_library(jx_paths STATIC ${CMAKE_BINARY_DIR}/jxpaths/jxpaths.c)
  set_target_properties(jx_paths PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_compile_options(jx_paths PUBLIC "SHELL:-include ${CMAKE_CURRENT_LIST_DIR}/jxpaths.h")
endif()

# jx_tree_path(<out> <path>): <path> as a C string for a definition, relative to a folder that
# jx_paths gives: a file or folder of the build tree (or a generator expression of one, such as
# $<TARGET_FILE:...>) relative to the staged tree, which a source joins to JX_STAGE_DIR; any
# other, of the source tree, relative to its root, joined to JX_SOURCE_DIR.
function(jx_tree_path out path)
  if(path MATCHES "^\\$<")
    set(relative "$<PATH:RELATIVE_PATH,${path},${JX_STAGE_DIR}>")
  elseif(path MATCHES "^${CMAKE_BINARY_DIR}/")
    file(RELATIVE_PATH relative ${JX_STAGE_DIR} ${path})
  else()
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${path})
  endif()
  set(${out} "\"${relative}\"" PARENT_SCOPE)
endfunction()

set(JX_DISCOVER_TESTS ${CMAKE_CURRENT_LIST_DIR}/JxDiscoverTests.cmake)

# jx_add_tests(<name> SOURCES ... [LIBS ...] [ENV ...] [WORKING_DIRECTORY dir] [DATA_DIR dir]
#              [SUITE_PER_PROCESS])
# DATA_DIR (default: tests/data beside the calling CMakeLists.txt) becomes JX_TEST_DATA_DIR.
# One GoogleTest executable; its test suites become CTest tests of a few suites each,
# `<name>:<suite>,<suite>...`, labelled `unit` and `<name>` (see JxDiscoverTests.cmake), or of one
# suite each with SUITE_PER_PROCESS (suites that leave state to the process).
function(jx_add_tests name)
  if(NOT JX_UNIT_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "SUITE_PER_PROCESS" "WORKING_DIRECTORY;DATA_DIR" "SOURCES;LIBS;ENV"
    ${ARGN})
  if(NOT T_DATA_DIR)
    set(T_DATA_DIR ${CMAKE_CURRENT_SOURCE_DIR}/tests/data)
  endif()
  jx_paths_source(data_dir_text "${T_DATA_DIR}")
  set(data_dir_source ${CMAKE_CURRENT_BINARY_DIR}/jxpaths/${name}_data.c)
  file(CONFIGURE OUTPUT ${data_dir_source}
    CONTENT "const char* jxTestDataDir(void) {\n    return \"${data_dir_text}\";\n}\n" @ONLY)
  add_executable(${name} ${T_SOURCES} ${data_dir_source})
  set_property(GLOBAL APPEND PROPERTY JX_TEST_PROGRAMS ${name})
  target_link_libraries(${name} PRIVATE jx_test_main GTest::gtest GTest::gmock ${T_LIBS} jx_paths)
  # An expectation as the body of an if without braces is an if inside the macro's own
  # if/else: g++ warns of the else, which belongs where it should.
  target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-dangling-else>)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    BUILD_RPATH "${JX_STAGE_DIR}/bin")
  jx_test_environment(env)
  list(APPEND env ${T_ENV})
  if(T_WORKING_DIRECTORY)
    set(wd ${T_WORKING_DIRECTORY})
  else()
    set(wd ${CMAKE_BINARY_DIR}/tests)
  endif()
  # The suites are listed once the program is linked; CTest reads what the listing wrote.
  set(suites ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
  add_custom_command(TARGET ${name} POST_BUILD
    BYPRODUCTS ${suites}
    COMMAND ${CMAKE_COMMAND} -D PROGRAM=${name} -D EXECUTABLE=$<TARGET_FILE:${name}>
      "-DENVIRONMENT=${env}" -D WORKING_DIRECTORY=${wd} -D OUTPUT=${suites}
      -D COSTS=${CMAKE_SOURCE_DIR}/testing/test-costs.txt -D SUITE_PER_PROCESS=${T_SUITE_PER_PROCESS}
      -P ${JX_DISCOVER_TESTS}
    VERBATIM)
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
  file(WRITE ${include}
    "if(EXISTS [==[${suites}]==])\n"
    "  include([==[${suites}]==])\n"
    "else()\n"
    "  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()

# jx_add_benchmark(<name> SOURCES ... [LIBS ...])
function(jx_add_benchmark name)
  if(NOT JX_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${B_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench
    BUILD_RPATH "${JX_STAGE_DIR}/bin")
  add_dependencies(jx_benchmarks ${name})
endfunction()

# jx_add_fuzz(<name> SOURCES ... [LIBS ...] [SEEDS dir] [SECONDS n] [MAX_LEN bytes])
# In build-fuzz/ only: a libFuzzer target and a CTest smoke run of it (10 s by default: at 30 s
# the targets' runs alone took a sixth of what the whole test run may take on 8 cores; longer
# runs are made by hand). MAX_LEN lets inputs grow past what the seeds suggest (libFuzzer's own
# guess), up to the limits the code under test has to enforce.
# PROGRAM <program>: the target's entry points are compiled under names of their own into an
# object library <name> and linked into <program> (made by jx_add_fuzz_program) with the other
# targets of that program: targets that link the whole game share one link of it instead of one
# each. fuzz/<name> is then a link to the program, which runs the target its name says.
function(jx_add_fuzz name)
  if(NOT JX_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "SEEDS;SECONDS;MAX_LEN;PROGRAM" "SOURCES;LIBS" ${ARGN})
  if(NOT F_SECONDS)
    set(F_SECONDS 10)
  endif()
  if(F_PROGRAM)
    add_library(${name} OBJECT ${F_SOURCES})
    target_link_libraries(${name} PUBLIC ${F_LIBS})
    target_compile_definitions(${name} PRIVATE LLVMFuzzerTestOneInput=jxFuzzRun_${name}
      LLVMFuzzerInitialize=jxFuzzStart_${name})
    set_property(GLOBAL APPEND PROPERTY JX_FUZZ_PROGRAM_${F_PROGRAM} ${name})
  else()
    add_executable(${name} ${F_SOURCES})
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz
      BUILD_RPATH "${JX_STAGE_DIR}/bin")
  endif()
  # The corpus grows in the build tree; the committed seeds are only read.
  set(corpus ${CMAKE_BINARY_DIR}/fuzz/corpus/${name})
  file(MAKE_DIRECTORY ${corpus})
  set(dirs ${corpus})
  if(F_SEEDS)
    list(APPEND dirs ${F_SEEDS})
  endif()
  set(length)
  if(F_MAX_LEN)
    set(length -max_len=${F_MAX_LEN})
  endif()
  add_test(NAME fuzz.${name}
    COMMAND ${CMAKE_BINARY_DIR}/fuzz/${name} -max_total_time=${F_SECONDS} -print_final_stats=1 ${length} ${dirs}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  jx_test_environment(env)
  # The longest tests of the tree: CTest starts them first, the unit tests fill the other
  # processors around them.
  set_tests_properties(fuzz.${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300 COST ${F_SECONDS}
    LABELS fuzz)
endfunction()

# jx_add_fuzz_program(<program> [LIBS ...]): the program of the fuzz targets added with PROGRAM
# <program> (after them), and fuzz/<name> for each, a link to it. LIBS are linked into the program
# itself: an object library among the targets' own (their objects reach no further).
function(jx_add_fuzz_program program)
  if(NOT JX_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "" "LIBS" ${ARGN})
  get_property(targets GLOBAL PROPERTY JX_FUZZ_PROGRAM_${program})
  set(declarations "")
  set(entries "")
  foreach(t ${targets})
    string(APPEND declarations "int jxFuzzRun_${t}(const uint8_t*, size_t);\n"
      "__attribute__((weak)) int jxFuzzStart_${t}(int*, char***);\n")
    string(APPEND entries "    {\"${t}\", jxFuzzRun_${t}, jxFuzzStart_${t}},\n")
  endforeach()
  set(table ${CMAKE_CURRENT_BINARY_DIR}/${program}_targets.cpp)
  file(CONFIGURE OUTPUT ${table} CONTENT "#include \"fuzzprogram.h\"\n\nextern \"C\" {\n\
${declarations}}\n\nconst jxFuzzTarget jxFuzzTargets[] = {\n${entries}};\n\
const size_t jxFuzzTargetCount = sizeof jxFuzzTargets / sizeof jxFuzzTargets[0];\n" @ONLY)
  add_executable(${program} ${CMAKE_SOURCE_DIR}/testing/fuzzprogram.cpp ${table})
  target_include_directories(${program} PRIVATE ${CMAKE_SOURCE_DIR}/testing)
  target_link_libraries(${program} PRIVATE ${targets} ${F_LIBS})
  target_link_options(${program} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz
    BUILD_RPATH "${JX_STAGE_DIR}/bin")
  foreach(t ${targets})
    add_custom_command(TARGET ${program} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E create_symlink ${program} ${CMAKE_BINARY_DIR}/fuzz/${t}
      VERBATIM)
  endforeach()
  # Started under a name that is none of its targets', it runs none (a default target would
  # leave the others unfuzzed while every run passed) and lists them.
  list(GET targets -1 last)
  add_test(NAME fuzz.${program}:unnamed COMMAND ${program} -runs=0
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  jx_test_environment(env)
  set_tests_properties(fuzz.${program}:unnamed PROPERTIES ENVIRONMENT "${env}" TIMEOUT 60
    LABELS fuzz
    PASS_REGULAR_EXPRESSION "start this program as one of its fuzz targets[^\n]*\n(  [a-z_]+\n)*  ${last}\n")
endfunction()

# jx_add_product_target(): jx_product, all that the tree builds by default except the unit-test
# programs and the benchmarks: libraries, programs, the driver module, tools and staged data
# (and the small helpers of the tests). Called last, once every folder has added its targets.
function(jx_add_product_target)
  get_property(skip GLOBAL PROPERTY JX_TEST_PROGRAMS)
  if(TARGET jx_benchmarks)
    get_target_property(benchmarks jx_benchmarks MANUALLY_ADDED_DEPENDENCIES)
    list(APPEND skip jx_benchmarks ${benchmarks})
  endif()
  set(product)
  set(dirs ${CMAKE_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t ${targets})
      get_target_property(type ${t} TYPE)
      get_target_property(excluded ${t} EXCLUDE_FROM_ALL)
      if(type STREQUAL "INTERFACE_LIBRARY" OR excluded OR t IN_LIST skip)
        continue()
      endif()
      list(APPEND product ${t})
    endforeach()
  endwhile()
  add_custom_target(jx_product)
  if(product)
    add_dependencies(jx_product ${product})
  endif()
endfunction()

# The targets of a directory and all below it.
function(jx_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    jx_targets_below(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Writes the names of the targets that belong to the tests, benchmarks and fuzz targets (made in
# or from a tests/, bench/ or fuzz/ folder, testing/ or engine/testsupport/), one a line, for
# the check that the run command builds none of them.
function(jx_write_test_only_targets file)
  jx_targets_below(${CMAKE_SOURCE_DIR} all)
  set(test_only)
  foreach(target ${all})
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    set(paths ${dir})
    if(sources)
      foreach(source ${sources})
        if(IS_ABSOLUTE "${source}")
          list(APPEND paths ${source})
        else()
          list(APPEND paths ${dir}/${source})
        endif()
      endforeach()
    endif()
    foreach(path ${paths})
      file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${path})
      if(relative MATCHES "^(.*/)?(tests|bench|fuzz)(/|$)|^testing(/|$)|^engine/testsupport(/|$)")
        list(APPEND test_only ${target})
        break()
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES test_only)
  string(REPLACE ";" "\n" text "${test_only}")
  file(WRITE ${file} "${text}\n")
endfunction()

# jx_lockstep_check(<target> SOURCES ...): the listed simulation sources must end their includes
# with the lock-step guard (oxlockstep.h); the check runs before <target> is built and again
# whenever one of them changes, so a file that lacks the guard fails the build. A folder of
# simulation code calls it once for its sources (for instance a game folder's library with
# its GLOB of *.cpp).
set(JX_LOCKSTEP_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/lockstepcheck.cmake)
function(jx_lockstep_check target)
  cmake_parse_arguments(L "" "" "SOURCES" ${ARGN})
  if(NOT L_SOURCES)
    return()
  endif()
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_lockstep.txt)
  list(JOIN L_SOURCES "\n" text)
  file(CONFIGURE OUTPUT ${list_file} CONTENT "${text}\n" @ONLY)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_lockstep.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLIST_FILE=${list_file} -DSTAMP=${stamp} -P ${JX_LOCKSTEP_SCRIPT}
    DEPENDS ${L_SOURCES} ${list_file} ${JX_LOCKSTEP_SCRIPT}
    COMMENT "Checking the lock-step guard of ${target}'s simulation code"
    VERBATIM)
  add_custom_target(${target}_lockstep DEPENDS ${stamp})
  add_dependencies(${target} ${target}_lockstep)
endfunction()
