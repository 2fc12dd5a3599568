# Fails when PROGRAM imports a library whose name contains FORBIDDEN, and lists its imports.
#   cmake -DOBJDUMP=... -DPROGRAM=... -DFORBIDDEN=... -P check_imports.cmake
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE headers RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} could not read ${PROGRAM}")
endif()
# ELF: "NEEDED libQt6Core.so.6"; PE: "DLL Name: Qt6Core.dll".
string(REGEX MATCHALL "(NEEDED|DLL Name:)[ \t]+[^\n]+" imports "${headers}")
if(NOT imports)
  message(FATAL_ERROR "${PROGRAM} shows no imports at all: the check would prove nothing")
endif()
foreach(line IN LISTS imports)
  if(line MATCHES "${FORBIDDEN}")
    message(FATAL_ERROR "${PROGRAM} loads ${line}")
  endif()
endforeach()
string(REPLACE ";" "\n  " shown "${imports}")
message(STATUS "${PROGRAM}:\n  ${shown}")
