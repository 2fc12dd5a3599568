# Windows programs carry the project's application manifest (cmake/windows/application.manifest):
# pelmora_embed_manifest(target) adds it as a resource. Pelmora.exe names it in its own resource
# file, beside its icon.
set(PELMORA_MANIFEST "${CMAKE_CURRENT_LIST_DIR}/windows/application.manifest")

function(pelmora_embed_manifest target)
  if(NOT WIN32)
    return()
  endif()
  enable_language(RC)
  set(rc "${CMAKE_CURRENT_BINARY_DIR}/${target}_manifest.rc")
  configure_file("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/windows/manifest.rc.in" "${rc}" @ONLY)
  target_sources(${target} PRIVATE "${rc}")
  # The resource compiler does not see that the manifest changed.
  set_property(SOURCE "${rc}" APPEND PROPERTY OBJECT_DEPENDS "${PELMORA_MANIFEST}")
endfunction()
