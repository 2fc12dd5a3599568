# Fails unless a Windows build of the component exports exactly the four entry points (by name,
# nothing by ordinal only) and needs no DLL beyond the system's: the C++ runtime is inside.
#   cmake -DLIBRARY=quorvel.dll -DOBJDUMP=x86_64-w64-mingw32-objdump -P check_pe_component.cmake
cmake_minimum_required(VERSION 3.25)

# Says "SKIP:" when that build is not there.
if(NOT EXISTS "${LIBRARY}")
  message(STATUS "SKIP: ${LIBRARY} is not built")
  return()
endif()
execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} failed on ${LIBRARY}")
endif()

string(REGEX MATCH "Export Address Table -- Ordinal Base[^\n]*\n(([^\n]+\n)*)" _ "${listing}")
string(REGEX MATCHALL "Export RVA" addresses "${CMAKE_MATCH_1}")
list(LENGTH addresses address_count)
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n(([^\n]+\n)*)" _ "${listing}")
string(REGEX MATCHALL "\\] [A-Za-z_][A-Za-z0-9_@]*" names "${CMAKE_MATCH_1}")
list(TRANSFORM names REPLACE "\\] " "")
list(SORT names)
set(expected DllCanUnloadNow DllGetClassObject DllRegisterServer DllUnregisterServer)
if(NOT names STREQUAL expected OR NOT address_count EQUAL 4)
  message(FATAL_ERROR "exported: ${names} (${address_count} addresses)\nexpected: ${expected}")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${listing}")
list(TRANSFORM imports REPLACE "DLL Name: " "")
list(TRANSFORM imports TOLOWER)
set(system advapi32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll)
foreach(dll IN LISTS imports)
  if(NOT dll IN_LIST system)
    message(FATAL_ERROR "${LIBRARY} needs ${dll}, which Windows does not have")
  endif()
endforeach()
message(STATUS "${LIBRARY}: exports ${names}; imports ${imports}")
