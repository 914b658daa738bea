# The extension as a Windows DLL: TavPrefsCoreExt.dll, which a host loads by that name.
# It carries the compiler's runtime (libgcc, libstdc++, winpthreads) inside, so that it
# needs no DLL beside it but the system's, and a version resource made from the project's
# version, which Windows shows in the file's properties.
enable_language(RC)

set_target_properties(TavPrefsCoreExt PROPERTIES PREFIX "" OUTPUT_NAME TavPrefsCoreExt)
target_link_options(TavPrefsCoreExt PRIVATE -static-libgcc -static-libstdc++ -static)

# The four numbers of a Windows version; a missing one is 0.
foreach(part MAJOR MINOR PATCH TWEAK)
  if(PROJECT_VERSION_${part} STREQUAL "")
    set(TAVPREFS_RC_${part} 0)
  else()
    set(TAVPREFS_RC_${part} ${PROJECT_VERSION_${part}})
  endif()
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/cmake/TavPrefsCoreExt.rc.in
               ${CMAKE_BINARY_DIR}/cmake/TavPrefsCoreExt.rc @ONLY)
target_sources(TavPrefsCoreExt PRIVATE ${CMAKE_BINARY_DIR}/cmake/TavPrefsCoreExt.rc)
