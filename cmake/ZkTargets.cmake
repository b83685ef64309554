# Helpers that turn the folders of the tree into targets. Every folder globs its own sources,
# so adding a file never means editing a list here.

function(_zk_sources OUT DIR)
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${DIR}/*.cpp ${CMAKE_SOURCE_DIR}/${DIR}/*.c)
  set(${OUT} ${_src} PARENT_SCOPE)
endfunction()

# Each library sees only its own folder, the folders of the libraries it links and platform/: its
# include folder is a tree of links under the build folder (build/layers/<library>) that holds just
# those, so an include of a higher or unrelated subsystem fails to compile. scripts/check-includes
# checks the same rule over the sources, headers included.
function(_zk_layer_tree NAME OWN_DIR)
  set(_seen "platform")
  if(OWN_DIR)
    list(APPEND _seen ${OWN_DIR})
  endif()
  foreach(dep ${ARGN})
    get_property(_dep_seen GLOBAL PROPERTY ZK_SEES_${dep})
    list(APPEND _seen ${_dep_seen})
  endforeach()
  list(REMOVE_DUPLICATES _seen)
  set_property(GLOBAL PROPERTY ZK_SEES_${NAME} ${_seen})
  set(_tree ${CMAKE_BINARY_DIR}/layers/${NAME})
  file(REMOVE_RECURSE ${_tree})
  foreach(d ${_seen})
    get_filename_component(_parent ${_tree}/${d} DIRECTORY)
    file(MAKE_DIRECTORY ${_parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${d} ${_tree}/${d} SYMBOLIC)
  endforeach()
  set(ZK_LAYER_TREE ${_tree} PARENT_SCOPE)
endfunction()

function(_zk_library NAME SOURCES OWN_DIR)
  _zk_layer_tree(${NAME} "${OWN_DIR}" ${ARGN})
  if(SOURCES)
    add_library(${NAME} STATIC ${SOURCES})
    target_include_directories(${NAME} PUBLIC ${ZK_LAYER_TREE})
    target_link_libraries(${NAME} PUBLIC ${ARGN})
  else()
    add_library(${NAME} INTERFACE)
    target_include_directories(${NAME} INTERFACE ${ZK_LAYER_TREE})
    target_link_libraries(${NAME} INTERFACE ${ARGN})
  endif()
endfunction()

# zk_subsystem(NAME DIR DEPS...): one static library for a subsystem folder.
function(zk_subsystem NAME DIR)
  _zk_sources(_src ${DIR})
  _zk_library(${NAME} "${_src}" ${DIR} ${ARGN})
  set_property(GLOBAL APPEND PROPERTY ZK_LIBRARIES ${NAME})
endfunction()

# platform/<layer>/*.cpp: files ending in _sdl.cpp need SDL2 and go to zk_platform_sdl; the rest
# is the headless zk_platform. The platform has no Qt layer (the editor's and the server's windows
# are their own libraries): a file ending in _qt.cpp stops the configuration, as it would belong
# to no library.
function(zk_platform_libraries)
  file(GLOB_RECURSE _all CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/*.cpp)
  set(_core "")
  set(_sdl "")
  foreach(f ${_all})
    if(f MATCHES "_sdl\\.cpp$")
      list(APPEND _sdl ${f})
    elseif(f MATCHES "_qt\\.cpp$")
      message(FATAL_ERROR "${f}: the platform has no Qt layer (a file ending in _qt.cpp belongs to no library)")
    else()
      list(APPEND _core ${f})
    endif()
  endforeach()
  _zk_library(zk_platform "${_core}" "" Threads::Threads)
  if(_sdl)
    if(NOT SDL2_FOUND)
      message(FATAL_ERROR "SDL2 development files are missing: run scripts/setup")
    endif()
    _zk_library(zk_platform_sdl "${_sdl}" "" zk_platform SDL2::SDL2)
  else()
    _zk_library(zk_platform_sdl "" "" zk_platform)
  endif()
endfunction()

# In the sanitizer build every object carries the fuzzer's coverage hooks, which cost a third of
# its compile time; the objects no fuzz target links (programs, tools, test bodies, windows) leave
# them out.
function(zk_without_fuzzer_coverage TARGET)
  if(ZK_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${TARGET} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
endfunction()

function(zk_program NAME DIR)
  _zk_sources(_src ${DIR})
  if(_src)
    add_executable(${NAME} ${_src})
    target_include_directories(${NAME} PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${NAME} PRIVATE ${ARGN})
    # A program's files are few and each registers itself under the same local names.
    set_target_properties(${NAME} PROPERTIES UNITY_BUILD OFF)
    set_target_properties(${NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
    zk_without_fuzzer_coverage(${NAME})
  endif()
endfunction()

function(_zk_link_everything TARGET)
  get_property(_libs GLOBAL PROPERTY ZK_LIBRARIES)
  target_link_libraries(${TARGET} PRIVATE ${_libs} zk_platform_sdl)
  target_include_directories(${TARGET} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${TARGET} PRIVATE
    ZK_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ZK_BINARY_DIR="${CMAKE_BINARY_DIR}")
endfunction()

# A test program's own sources are test bodies and fixtures, which spend their time in the code
# under test (the libraries and programs, compiled at the build's level): they compile at -O0 in
# every build, for about two thirds of the cost of -O1 in the optimised build and a third of it in
# the sanitizer build, which keeps both sanitizers' checks there. They leave out the fuzzer's
# coverage hooks, which only the code a fuzz target runs needs.
function(_zk_test_compile_options TARGET)
  target_compile_options(${TARGET} PRIVATE -O0)
  zk_without_fuzzer_coverage(${TARGET})
  # Unoptimised, a batch of test sources costs mostly the parsing of the test framework's and the
  # subsystems' headers: sixteen sources a batch parse them half as often as eight.
  set_target_properties(${TARGET} PROPERTIES UNITY_BUILD_BATCH_SIZE 16)
endfunction()

# Every folder under tests/ (except fuzz and fixture folders) becomes one test program.
function(zk_test_folders)
  file(GLOB_RECURSE _tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*.cpp)
  set(_dirs "")
  foreach(f ${_tests})
    get_filename_component(d ${f} DIRECTORY)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${d})
    if(NOT rel MATCHES "^fuzz" AND NOT rel MATCHES "fixtures")
      list(APPEND _dirs ${rel})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES _dirs)
  foreach(rel ${_dirs})
    string(REPLACE "/" "_" name "zk_test_${rel}")
    file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${rel}/*.cpp)
    add_executable(${name} ${_src})
    _zk_link_everything(${name})
    target_link_libraries(${name} PRIVATE GTest::gtest_main GTest::gmock)
    _zk_test_compile_options(${name})
    if(TARGET zktool)
      add_dependencies(${name} zktool)
      target_compile_definitions(${name} PRIVATE ZK_TOOL_PATH="$<TARGET_FILE:zktool>")
    endif()
    if(TARGET ZerkFull)
      add_dependencies(${name} ZerkFull)
      target_compile_definitions(${name} PRIVATE ZK_GAME_PATH="$<TARGET_FILE:ZerkFull>")
    endif()
    if(TARGET zk_sample_game)
      add_dependencies(${name} zk_sample_game)
      target_compile_definitions(${name} PRIVATE ZK_SAMPLE_GAME="${ZK_SAMPLE_GAME_DIR}")
    endif()
    if(ZK_TEST_CHUNK GREATER 1)
      set(_include ${CMAKE_CURRENT_BINARY_DIR}/${name}_chunks_include.cmake)
      file(GENERATE OUTPUT ${_include} CONTENT
"set(ZK_CHUNK_PROGRAM [=[$<TARGET_FILE:${name}>]=])
set(ZK_CHUNK_WORKDIR [=[${CMAKE_CURRENT_BINARY_DIR}]=])
set(ZK_CHUNK_LIST [=[${CMAKE_CURRENT_BINARY_DIR}/${name}_chunks.cmake]=])
set(ZK_CHUNK_SIZE ${ZK_TEST_CHUNK})
include([=[${CMAKE_SOURCE_DIR}/cmake/ZkTestChunks.cmake]=])
")
      set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_include})
    else()
      gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT ZK_LOOPBACK_ONLY=1)
    endif()
  endforeach()
endfunction()

# tests/fuzz/fuzz_*.cpp: one libFuzzer program each.
function(zk_fuzz_targets)
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/fuzz_*.cpp)
  foreach(f ${_src})
    get_filename_component(n ${f} NAME_WE)
    add_executable(${n} ${f})
    _zk_link_everything(${n})
    target_link_options(${n} PRIVATE -fsanitize=fuzzer)
    # The harness only hands the input to the readers (compiled at the build's level): -O0 compiles
    # it for half the cost and keeps its coverage hooks and checks.
    target_compile_options(${n} PRIVATE -O0)
    set_target_properties(${n} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  endforeach()
endfunction()

# bench/*.cpp: one benchmark program each.
function(zk_benchmarks)
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
  foreach(f ${_src})
    get_filename_component(n ${f} NAME_WE)
    add_executable(bench_${n} ${f})
    _zk_link_everything(bench_${n})
    target_link_libraries(bench_${n} PRIVATE benchmark::benchmark)
    set_target_properties(bench_${n} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  endforeach()
endfunction()
