# The extension as a Windows DLL: TavPrefsCoreExt.dll, which a host loads by that name.
# It carries the compiler's runtime (libgcc, libstdc++, winpthreads) inside, so that it
# needs no DLL beside it but the system's, and a version resource made from the project's
# version, which Windows shows in the file's properties.
enable_language(RC)

set_target_properties(TavPrefsCoreExt PROPERTIES PREFIX "" OUTPUT_NAME TavPrefsCoreExt)
target_link_options(TavPrefsCoreExt PRIVATE -static-libgcc -static-libstdc++ -static)

# What the version resource says of its maker; a host that ships the DLL may set its own.
set(TAVPREFS_COMPANY "Varnell" CACHE STRING "CompanyName of the DLL's version resource")
set(TAVPREFS_PRODUCT "TavPrefsCoreExt" CACHE STRING "ProductName of the DLL's version resource")
set(TAVPREFS_COPYRIGHT "Copyright (C) the TavPrefsCoreExt developers. All rights reserved."
    CACHE STRING "LegalCopyright of the DLL's version resource")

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

# The PE timestamps (the linker's and the one objcopy writes) are SOURCE_DATE_EPOCH: the
# variable's when it is set at configure time, else the time of the commit built, else 0.
# So two builds of one commit give the same bytes.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(TAVPREFS_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  execute_process(COMMAND git -C ${CMAKE_SOURCE_DIR} log -1 --format=%ct
                  OUTPUT_VARIABLE TAVPREFS_SOURCE_DATE_EPOCH
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE git_status)
  if(NOT git_status EQUAL 0 OR NOT TAVPREFS_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    set(TAVPREFS_SOURCE_DATE_EPOCH 0)
  endif()
endif()
set(tavprefs_dated ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${TAVPREFS_SOURCE_DATE_EPOCH})
set_target_properties(TavPrefsCoreExt PROPERTIES
                      RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${TAVPREFS_SOURCE_DATE_EPOCH}")
target_link_options(TavPrefsCoreExt PRIVATE -Wl,--insert-timestamp)

# A DLL to ship: its debug information moves into TavPrefsCoreExt.dll.debug beside it, which
# the stripped DLL names in its .gnu_debuglink section (with the file's CRC), so that a
# debugger finds it. A Debug build keeps everything in the DLL.
option(TAVPREFS_SPLIT_DEBUG "Strip the DLL into TavPrefsCoreExt.dll.debug" ON)
if(TAVPREFS_SPLIT_DEBUG AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  if(NOT CMAKE_OBJCOPY MATCHES "mingw32-objcopy$")
    message(FATAL_ERROR "no mingw objcopy (CMAKE_OBJCOPY is '${CMAKE_OBJCOPY}')")
  endif()
  add_custom_command(TARGET TavPrefsCoreExt POST_BUILD
    COMMAND ${tavprefs_dated} ${CMAKE_OBJCOPY} --only-keep-debug
            $<TARGET_FILE_NAME:TavPrefsCoreExt> $<TARGET_FILE_NAME:TavPrefsCoreExt>.debug
    COMMAND ${tavprefs_dated} ${CMAKE_OBJCOPY} --strip-all
            --add-gnu-debuglink=$<TARGET_FILE_NAME:TavPrefsCoreExt>.debug
            $<TARGET_FILE_NAME:TavPrefsCoreExt>
    WORKING_DIRECTORY $<TARGET_FILE_DIR:TavPrefsCoreExt>
    COMMENT "Stripping TavPrefsCoreExt.dll into TavPrefsCoreExt.dll.debug"
    VERBATIM)
endif()
