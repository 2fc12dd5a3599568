# Tests of a Windows cross build, run on this machine under Wine.
#
# GoogleTest is compiled from Debian's source package (/usr/src/googletest, package
# `googletest`) with the build's own compilers, so it links with the test programs whatever
# thread model those compilers use (MinGW never uses pthreads in GoogleTest). Every test program
# runs through CMAKE_CROSSCOMPILING_EMULATOR, a wrapper (wine-run in the build tree) that runs
# it with Wine in one prefix per build tree, prepared on first use (wineboot takes ~20 s) and
# shared by all tests; gtest_discover_tests lists the tests through the same wrapper when ctest
# starts, not at build time, so building needs no Wine.
#
# Included by the top-level CMakeLists.txt for any Windows build with tests (the component's
# mingw64 preset, and a Qt preset may do the same). A test folder opts in by adding its name to
# PELMORA_WINDOWS_TEST_FOLDERS in tests/CMakeLists.txt; its CMakeLists.txt then builds there
# as it does on Linux (targets link GTest::gtest_main, tests come from gtest_discover_tests)
# and keeps whatever cannot run on Windows behind if(NOT WIN32). Tests that need quorvel.dll
# registered in the prefix call pelmora_register_component_in_wine() and add
# PROPERTIES FIXTURES_REQUIRED quorvel_registered to their gtest_discover_tests.

set(PELMORA_GOOGLETEST_SOURCE "/usr/src/googletest" CACHE PATH
    "GoogleTest source tree compiled for Windows test programs")
if(NOT EXISTS "${PELMORA_GOOGLETEST_SOURCE}/CMakeLists.txt")
  message(FATAL_ERROR "No GoogleTest source in ${PELMORA_GOOGLETEST_SOURCE}: install the "
                      "googletest package (scripts/test does), or set PELMORA_GOOGLETEST_SOURCE")
endif()

set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
add_subdirectory("${PELMORA_GOOGLETEST_SOURCE}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL
                 SYSTEM)
# The win32 thread model of the component's static compilers has no std::mutex and no
# std::condition_variable, which GoogleTest's Notification is made of (its other locks use the
# Windows API). GoogleTest takes a stand-in given ahead of its own; compilers with the posix
# thread model keep GoogleTest's.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles("#include <condition_variable>
#include <mutex>
int main() { std::mutex m; std::condition_variable c; std::unique_lock<std::mutex> l(m); c.notify_all(); }"
  PELMORA_HAS_STD_CONDITION_VARIABLE)
if(NOT PELMORA_HAS_STD_CONDITION_VARIABLE)
  target_compile_definitions(gtest PUBLIC GTEST_HAS_NOTIFICATION_=1)
  target_compile_options(gtest PUBLIC
    "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${CMAKE_CURRENT_LIST_DIR}/gtest_notification_shim.h>")
endif()

find_program(PELMORA_WINE NAMES wine REQUIRED)
set(PELMORA_WINE_PREFIX "${CMAKE_BINARY_DIR}/wine-prefix")
# Qt's libraries for the program's tests, found through Wine's drive Z: (Qt finds its plugins
# beside them).
set(PELMORA_WINE_PATH "")
if(PELMORA_WINDOWS_QT_PREFIX)
  string(REPLACE "/" "\\" PELMORA_WINE_PATH "Z:${PELMORA_WINDOWS_QT_PREFIX}/bin")
endif()
configure_file("${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in" "${CMAKE_BINARY_DIR}/wine-run" @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
set(PELMORA_WINE_RUN "${CMAKE_BINARY_DIR}/wine-run")
# Set before any target exists: targets take their emulator from it when they are created.
set(CMAKE_CROSSCOMPILING_EMULATOR "${PELMORA_WINE_RUN}")

# Tests are listed when ctest starts, not after each build.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

# The fixture `quorvel_registered`: quorvel.dll of this build registered in the prefix, as
# regsvr32 registers it on a school PC. Called once in the
# whole build, by the first folder that needs it.
function(pelmora_register_component_in_wine)
  add_test(NAME quorvel_registered_in_wine
           COMMAND "${PELMORA_WINE_RUN}" regsvr32 /s "$<TARGET_FILE:quorvel>")
  set_tests_properties(quorvel_registered_in_wine PROPERTIES FIXTURES_SETUP quorvel_registered)
endfunction()
