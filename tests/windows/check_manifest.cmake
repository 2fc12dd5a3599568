# Fails unless a Windows program carries the application manifest: it runs as the user who starts
# it, declares Windows 10/11, per-monitor DPI awareness, the v6 common controls and long paths.
#   cmake -DPROGRAM=Pelmora.exe -P check_manifest.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT EXISTS "${PROGRAM}")
  if("$ENV{PELMORA_REQUIRE_WINDOWS_BUILDS}" STREQUAL "1")
    message(FATAL_ERROR "${PROGRAM} is not built (scripts/test builds it)")
  endif()
  message(STATUS "SKIP: ${PROGRAM} is not built")
  return()
endif()
# The manifest resource is the XML text itself, stored as it is in the file.
file(STRINGS "${PROGRAM}" lines REGEX "requestedExecutionLevel|supportedOS|dpiAwareness|longPathAware|Common-Controls")
string(JOIN "\n" text ${lines})
foreach(expected
    "level=\"asInvoker\""
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"
    "PerMonitorV2"
    "<longPathAware[^>]*>true<"
    "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"")
  if(NOT text MATCHES "${expected}")
    message(FATAL_ERROR "${PROGRAM}: no ${expected} in its manifest:\n${text}")
  endif()
endforeach()
