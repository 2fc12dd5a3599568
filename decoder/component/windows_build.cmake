# quorvel.dll: the platform's late binding and registration, the exports of quorvel.def, and
# the resources (type library compiled by widl, interface identifier, version information).
enable_language(RC)

set(QUORVEL_FILE_NAME quorvel.dll)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(widl_target --win64)
else()
  set(widl_target --win32)
endif()

if(NOT PELMORA_WIDL)
  find_program(PELMORA_WIDL NAMES widl REQUIRED)
endif()
# oaidl.idl and its imports, and the compiled standard OLE Automation library.
find_path(PELMORA_WIDL_INCLUDE oaidl.idl
  PATHS /usr/include/wine/wine/windows /usr/include/wine/windows
  NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_path(PELMORA_STDOLE2_DIR stdole2.tlb
  PATHS /usr/lib/x86_64-linux-gnu/wine/x86_64-windows /usr/lib/i386-linux-gnu/wine/i386-windows
        /usr/lib/wine/x86_64-windows /usr/lib/wine/i386-windows
  NO_CMAKE_FIND_ROOT_PATH REQUIRED)

set(QUORVEL_TYPELIB ${CMAKE_CURRENT_BINARY_DIR}/quorvel.tlb)
add_custom_command(OUTPUT ${QUORVEL_TYPELIB}
  COMMAND ${PELMORA_WIDL} ${widl_target} -t -o ${QUORVEL_TYPELIB}
          -I ${PELMORA_WIDL_INCLUDE} -L ${PELMORA_STDOLE2_DIR}
          ${CMAKE_CURRENT_SOURCE_DIR}/quorvel.idl
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/quorvel.idl
  COMMENT "Compiling the type library quorvel.tlb"
  VERBATIM)

configure_file(quorvel.rc.in ${CMAKE_CURRENT_BINARY_DIR}/quorvel.rc @ONLY)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/quorvel.rc PROPERTIES
  OBJECT_DEPENDS ${QUORVEL_TYPELIB})

target_sources(quorvel PRIVATE
  dispatch_host_win32.cpp
  module_file_win32.cpp
  registration_host_win32.cpp
  quorvel.def
  ${CMAKE_CURRENT_BINARY_DIR}/quorvel.rc)
target_link_libraries(quorvel PRIVATE advapi32)
set_target_properties(quorvel PROPERTIES PREFIX "" OUTPUT_NAME quorvel)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  # The plain names of quorvel.def stand for the stdcall symbols name@bytes.
  target_link_options(quorvel PRIVATE "LINKER:--enable-stdcall-fixup")
endif()
# Any COM client loads it, from any folder: the C++ runtime and the thread library of whatever
# compilers built it go inside, never beside it (another program's DLLs of the same names, or
# none at all, would be found instead).
target_link_options(quorvel PRIVATE -static)
