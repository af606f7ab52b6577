# Helpers shared by the folder build files.

# Warnings that hold for all of our own code.
function(brobs_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# The strict set (the one SFML builds with), on every library of the game, the local backend
# and the executables; the test programs keep the plain set. -Wsign-conversion flagged only int
# indexes into containers, checked before use, so the set leaves it out (the lockstep core adds
# it back); clang counts sign conversions under -Wconversion.
set(BROBS_STRICT_WARNINGS -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Wunused -Woverloaded-virtual
    -Wpedantic -Wconversion -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  list(APPEND BROBS_STRICT_WARNINGS -Wno-sign-conversion)
endif()
function(brobs_strict_warnings target)
  brobs_warnings(${target})
  target_compile_options(${target} PRIVATE ${BROBS_STRICT_WARNINGS})
endfunction()

# The game's libraries, in link order (upper layers first); each folder appends its own.
set(BROBS_GAME_LIBS "" CACHE INTERNAL "")

# Sources compiled in batches (unity builds): most of a file's compile goes to the headers
# that every file of its library includes, parsed once per batch instead of once per file.
# About 40% of the test configuration's clean build; turn it off for quicker rebuilds of one
# file (-DBROBS_UNITY=OFF).
option(BROBS_UNITY "Compile the libraries' and test programs' sources in batches" ON)

# brobs_unity(TARGET SIZE): TARGET compiles its sources in batches of SIZE when BROBS_UNITY is on.
# A source that defines a class with a member from its anonymous namespace stays on its own
# (SKIP_UNITY_BUILD_INCLUSION): in a batch, g++ takes that for a header's class.
function(brobs_unity target size)
  if(BROBS_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${size})
  endif()
endfunction()

# brobs_library(NAME [NO_UNITY] [EXCLUDE subdir...] [DEPS lib...])
# A static library made of every .cpp below the current folder, minus the excluded
# sub-folders, which belong to other targets. New files join the build without editing a
# list. DEPS names every library whose headers it includes: the layer check
# (scripts/checks/layers.sh) holds the sources to them, and to the layer order. Its sources
# compile in batches (BROBS_UNITY) unless NO_UNITY.
function(brobs_library name)
  cmake_parse_arguments(ARG "NO_UNITY" "" "EXCLUDE;DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(ex ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${ex}/")
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${name} ${scope} ${CMAKE_SOURCE_DIR}/src)
  if(ARG_DEPS)
    target_link_libraries(${name} ${scope} ${ARG_DEPS})
  endif()
  if(sources)
    brobs_strict_warnings(${name})
    if(NOT ARG_NO_UNITY)
      brobs_unity(${name} 8)
    endif()
  endif()
  set(BROBS_GAME_LIBS ${name} ${BROBS_GAME_LIBS} CACHE INTERNAL "")
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE ";" " " deps "${ARG_DEPS}")
  set_property(GLOBAL APPEND PROPERTY BROBS_LAYERS "${name}|${folder}|${deps}")
endfunction()

# Writes the libraries, their folders and their declared libraries to layers.txt in the
# build folder, one "name|folder|dep dep" line each, for the layer check.
function(brobs_write_layers)
  get_property(layers GLOBAL PROPERTY BROBS_LAYERS)
  list(JOIN layers "\n" text)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/layers.txt CONTENT "${text}\n")
endfunction()

# The helpers of every test program (tests/support): folders and child processes that end with
# the test however it ends, and (outside the core-only build) the local backend in a child
# process and the pictures compared with their stored references. Made by the first test
# program. A program that starts the backend adds the dependency on brobs-backend itself.
function(brobs_test_support)
  if(TARGET brobs_test_support)
    return()
  endif()
  set(dir ${CMAKE_SOURCE_DIR}/tests/support)
  add_library(brobs_test_support STATIC ${dir}/TestFolders.cpp ${dir}/ChildProcess.cpp)
  target_include_directories(brobs_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(brobs_test_support PUBLIC GTest::gtest)
  if(NOT BROBS_CORE_ONLY)
    target_sources(brobs_test_support PRIVATE ${dir}/LocalBackend.cpp ${dir}/Pictures.cpp)
    target_link_libraries(brobs_test_support PRIVATE nlohmann_json::nlohmann_json PUBLIC PkgConfig::CAIRO)
    target_compile_definitions(brobs_test_support PRIVATE BROBS_BACKEND_EXE="$<TARGET_FILE:brobs-backend>"
      BROBS_SOURCE_DIR="${CMAKE_SOURCE_DIR}" BROBS_BINARY_DIR="${CMAKE_BINARY_DIR}")
  endif()
  brobs_warnings(brobs_test_support)
endfunction()

option(BROBS_TEST_PCH "Precompile GoogleTest's headers once for the test programs that share a configuration" ON)

# brobs_usage_switches(OUT lib...): the compile definitions and options that the libraries
# pass on to a program that links them, through their own PUBLIC and INTERFACE libraries,
# sorted. Two programs with the same list compile every header alike.
function(brobs_usage_switches out)
  set(queue ${ARGN})
  set(seen "")
  set(found "")
  while(queue)
    list(POP_FRONT queue lib)
    # $<LINK_ONLY:...> marks a static library's private dependency: linked, never compiled against.
    if(lib MATCHES "^\\$<LINK_ONLY:" OR NOT TARGET ${lib} OR lib IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${lib})
    foreach(property INTERFACE_COMPILE_DEFINITIONS INTERFACE_COMPILE_OPTIONS INTERFACE_LINK_LIBRARIES)
      get_target_property(values ${lib} ${property})
      if(NOT values)
        continue()
      endif()
      if(property STREQUAL "INTERFACE_LINK_LIBRARIES")
        list(APPEND queue ${values})
      else()
        list(APPEND found ${values})
      endif()
    endforeach()
  endwhile()
  list(REMOVE_DUPLICATES found)
  list(SORT found)
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# brobs_test_pch(TARGET lib...): TARGET uses the precompiled GoogleTest and standard headers
# of every test program whose libraries pass on the same switches. The first such program
# makes a small object library that precompiles them with those libraries' switches; the
# others reuse its header, which the compiler checks (-Winvalid-pch) and refuses when a
# switch it depends on differs. Programs with other switches get a header of their own.
function(brobs_test_pch target)
  brobs_usage_switches(switches ${ARGN})
  string(MD5 key "${switches}")
  get_property(host GLOBAL PROPERTY BROBS_TEST_PCH_${key})
  if(NOT host)
    get_property(count GLOBAL PROPERTY BROBS_TEST_PCH_COUNT)
    if(NOT count)
      set(count 0)
    endif()
    math(EXPR count "${count} + 1")
    set_property(GLOBAL PROPERTY BROBS_TEST_PCH_COUNT ${count})
    set(host brobs_test_pch${count})
    set(source ${CMAKE_BINARY_DIR}/test-pch/${host}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "// The unit that precompiles the test programs' common headers.\n")
    add_library(${host} OBJECT ${source})
    brobs_warnings(${host})
    target_link_libraries(${host} PRIVATE ${ARGN})
    target_compile_definitions(${host} PRIVATE
      BROBS_SOURCE_DIR="${CMAKE_SOURCE_DIR}" BROBS_BINARY_DIR="${CMAKE_BINARY_DIR}")
    brobs_test_code_options(${host})
    target_precompile_headers(${host} PRIVATE <gtest/gtest.h> <gmock/gmock.h> <functional> <map> <memory> <string>
                              <vector>)
    set_property(GLOBAL PROPERTY BROBS_TEST_PCH_${key} ${host})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${host})
endfunction()

# Test code is compiled lighter than the code it tests: line tables only, unoptimised. The
# tests spend their time in the libraries, which keep the build type's optimisation; at -O0
# a test unit compiles in about 30% less time than at -O1 (the sanitizer build runs the
# same tests at -O0 throughout).
function(brobs_test_code_options target)
  if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo" OR CMAKE_BUILD_TYPE STREQUAL "Release")
    target_compile_options(${target} PRIVATE -O0 -g1)
  endif()
endfunction()

# brobs_test(NAME [NO_UNITY] [LABELS label...] [LIBS lib...] [SOURCES file...])
# A GoogleTest program made of every .cpp in the current folder (or the given sources),
# registered with CTest test by test under the given labels. NO_UNITY compiles each source
# on its own (for programs whose files repeat a name in their anonymous namespaces).
function(brobs_test name)
  cmake_parse_arguments(ARG "NO_UNITY" "" "LABELS;LIBS;SOURCES" ${ARGN})
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  add_executable(${name} ${sources} ${CMAKE_SOURCE_DIR}/tests/support/LeakSuppressions.cpp)
  brobs_warnings(${name})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  brobs_test_support()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} brobs_test_support GTest::gmock GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    BROBS_SOURCE_DIR="${CMAKE_SOURCE_DIR}" BROBS_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # GoogleTest and the common standard headers are about 40% of an ordinary test file's
  # compile: parsed once for all the programs of one configuration.
  if(BROBS_TEST_PCH)
    brobs_test_pch(${name} ${ARG_LIBS} brobs_test_support GTest::gmock GTest::gtest GTest::gtest_main)
  endif()
  # Test code is compiled lighter than the code it tests (line tables only, -O0), and in
  # batches of sources per compiler run, since each test file spends most of its time on the
  # same headers of the layers it drives.
  brobs_test_code_options(${name})
  if(NOT ARG_NO_UNITY)
    brobs_unity(${name} 6)
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    PROPERTIES LABELS "${ARG_LABELS}"
    DISCOVERY_TIMEOUT 60)
endfunction()

# brobs_use_window_game(TARGET): TARGET runs the whole game in a window on an Xvfb of its own
# against the local backend (tests/support/WindowGame.cpp, which the target compiles, and the
# tests' helpers).
function(brobs_use_window_game target)
  pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
  brobs_test_support()
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${target} PRIVATE screens brobs_test_support PkgConfig::X11)
  target_compile_definitions(${target} PRIVATE BROBS_VERSION="${PROJECT_VERSION}" BROBS_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_dependencies(${target} brobs-backend)
endfunction()
