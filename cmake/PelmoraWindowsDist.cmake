# cmake -P script: the folder a Windows PC runs Pelmora from, with nothing else installed.
#   -DDIST=<folder> -DPROGRAMS=<exe;dll;data files...> -DQT_PREFIX=<Qt for Windows> -DCXX=<the g++>
#   -DSTRIP=<strip>
# Qt's libraries, the Windows platform plugin (styles too, when Qt has them as plugins) and the
# SQLite driver of the library of runs, the C++ runtime of the compilers Qt was built with, then
# everything stripped.
file(REMOVE_RECURSE "${DIST}")
file(MAKE_DIRECTORY "${DIST}/platforms" "${DIST}/sqldrivers")

foreach(program IN LISTS PROGRAMS)
  file(COPY "${program}" DESTINATION "${DIST}")
endforeach()
foreach(module Core Gui Widgets Network Sql)
  file(COPY "${QT_PREFIX}/bin/Qt6${module}.dll" DESTINATION "${DIST}")
endforeach()
file(COPY "${QT_PREFIX}/plugins/platforms/qwindows.dll" DESTINATION "${DIST}/platforms")
file(COPY "${QT_PREFIX}/plugins/sqldrivers/qsqlite.dll" DESTINATION "${DIST}/sqldrivers")
file(GLOB styles "${QT_PREFIX}/plugins/styles/*.dll")
if(styles)
  file(MAKE_DIRECTORY "${DIST}/styles")
  file(COPY ${styles} DESTINATION "${DIST}/styles")
endif()

foreach(runtime libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND "${CXX}" -print-file-name=${runtime}
    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    # libwinpthread lives with the MinGW-w64 libraries rather than with the compiler.
    set(path /usr/x86_64-w64-mingw32/lib/${runtime})
  endif()
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "no ${runtime} for ${CXX}")
  endif()
  file(COPY "${path}" DESTINATION "${DIST}")
endforeach()

file(GLOB_RECURSE binaries "${DIST}/*.dll" "${DIST}/*.exe")
foreach(binary IN LISTS binaries)
  execute_process(COMMAND "${STRIP}" --strip-unneeded "${binary}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot strip ${binary}")
  endif()
endforeach()

set(total 0)
foreach(binary IN LISTS binaries)
  file(SIZE "${binary}" size)
  math(EXPR total "${total} + ${size}")
endforeach()
math(EXPR kb "${total} / 1024")
message(STATUS "${DIST}: ${kb} KiB")
