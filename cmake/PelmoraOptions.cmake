option(PELMORA_WERROR "Treat compiler warnings as errors" OFF)
option(PELMORA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(PELMORA_FUZZ "Build the libFuzzer targets (clang), everything instrumented for them" OFF)

# Warnings for the project's own targets (Qt and system headers are system includes).
add_library(pelmora_warnings INTERFACE)
if(MSVC)
  target_compile_options(pelmora_warnings INTERFACE /W4 $<$<BOOL:${PELMORA_WERROR}>:/WX>)
else()
  target_compile_options(pelmora_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wold-style-cast -Wcast-align
    -Wunused -Woverloaded-virtual -Wnull-dereference -Wdouble-promotion -Wformat=2
    -Wimplicit-fallthrough
    # Windows' own COM interfaces have public non-virtual destructors (objects delete
    # themselves in Release), so every class implementing one would trip this.
    $<$<NOT:$<PLATFORM_ID:Windows>>:-Wnon-virtual-dtor>
    $<$<BOOL:${PELMORA_WERROR}>:-Werror>)
endif()

if(PELMORA_SANITIZE AND NOT MSVC)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# The fuzzers' coverage reaches into every library they drive, the component included.
if(PELMORA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "PELMORA_FUZZ needs clang (libFuzzer); use the fuzz preset")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
