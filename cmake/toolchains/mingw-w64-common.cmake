# Cross build for Windows with MinGW-w64; included by the per-architecture toolchain files
# after they set PELMORA_MINGW_TRIPLET and CMAKE_SYSTEM_PROCESSOR.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_VERSION 6.1)

# The win32 thread model: no libwinpthread to ship beside the component.
find_program(CMAKE_CXX_COMPILER NAMES ${PELMORA_MINGW_TRIPLET}-g++-win32 ${PELMORA_MINGW_TRIPLET}-g++ REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${PELMORA_MINGW_TRIPLET}-gcc-win32 ${PELMORA_MINGW_TRIPLET}-gcc REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${PELMORA_MINGW_TRIPLET}-windres REQUIRED)
find_program(PELMORA_WIDL NAMES ${PELMORA_MINGW_TRIPLET}-widl widl)

set(CMAKE_FIND_ROOT_PATH /usr/${PELMORA_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The component and the tool depend on system libraries only: the C++ runtime goes inside.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
