# 64-bit Windows with the posix thread model, for the program: the compilers Qt for Windows was
# built with (its libstdc++ and the program's must be one and the same). cmake --preset windows
# with -DPELMORA_WINDOWS_QT_PREFIX=<that Qt> (scripts/windows-qt prints it) and
# -DPELMORA_WINDOWS_QRENCODE_PREFIX=<the static libqrencode of the class page's QR code>
# (scripts/windows-qrencode prints it).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_VERSION 6.1)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(PELMORA_MINGW_TRIPLET x86_64-w64-mingw32)

find_program(CMAKE_CXX_COMPILER NAMES x86_64-w64-mingw32-g++-posix REQUIRED)
find_program(CMAKE_C_COMPILER NAMES x86_64-w64-mingw32-gcc-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES x86_64-w64-mingw32-windres REQUIRED)
find_program(PELMORA_WIDL NAMES x86_64-w64-mingw32-widl widl)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
if(PELMORA_WINDOWS_QT_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH "${PELMORA_WINDOWS_QT_PREFIX}")
  list(APPEND CMAKE_PREFIX_PATH "${PELMORA_WINDOWS_QT_PREFIX}")
endif()
if(PELMORA_WINDOWS_QRENCODE_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH "${PELMORA_WINDOWS_QRENCODE_PREFIX}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# moc, uic and rcc are Debian's own, of the same Qt version.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
