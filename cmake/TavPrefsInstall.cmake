# What `cmake --install` puts where (GNUInstallDirs), in three components that the
# Debian packages split along (cmake/TavPrefsPackage.cmake):
#   runtime  the library, libTavPrefsCoreExt.so.1 -> libTavPrefsCoreExt.so.1.x.y
#   dev      the boundary header, the unversioned link, tavprefs.pc, the CMake package
#   tools    prefs-host, tavconfig-sign, tavvault and their manual pages
include(CMakePackageConfigHelpers)

set(TAVPREFS_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/TavPrefs)
set(TAVPREFS_EXTENSION_NAME
    ${CMAKE_SHARED_LIBRARY_PREFIX}TavPrefsCoreExt${CMAKE_SHARED_LIBRARY_SUFFIX}.${TAVPREFS_LIBRARY_SOVERSION})
set(TAVPREFS_EXTENSION_FILE ${CMAKE_INSTALL_LIBDIR}/${TAVPREFS_EXTENSION_NAME})

install(TARGETS TavPrefsCoreExt tavprefs_headers EXPORT TavPrefsTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${CMAKE_SOURCE_DIR}/include/tavprefs/extension.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tavprefs COMPONENT dev)
# prefs-host is built where dlopen is (not for Windows).
set(tool_targets tavconfig-sign tavvault)
if(TARGET prefs-host)
  list(PREPEND tool_targets prefs-host)
endif()
install(TARGETS ${tool_targets} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)

# The CMake package: relocatable, found under any prefix it is installed to.
install(EXPORT TavPrefsTargets NAMESPACE TavPrefs:: DESTINATION ${TAVPREFS_CMAKE_PACKAGE_DIR}
        COMPONENT dev)
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/TavPrefsConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/cmake/TavPrefsConfig.cmake
                              INSTALL_DESTINATION ${TAVPREFS_CMAKE_PACKAGE_DIR}
                              PATH_VARS TAVPREFS_EXTENSION_FILE)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/cmake/TavPrefsConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/cmake/TavPrefsConfig.cmake
              ${CMAKE_BINARY_DIR}/cmake/TavPrefsConfigVersion.cmake
        DESTINATION ${TAVPREFS_CMAKE_PACKAGE_DIR} COMPONENT dev)

# The pkg-config file finds its prefix from where it lies (${pcfiledir}), so that it stays
# right under any prefix given to `cmake --install --prefix`.
set(pkgconfig_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(IS_ABSOLUTE ${pkgconfig_dir})
  set(TAVPREFS_PC_PREFIX ${CMAKE_INSTALL_PREFIX})
else()
  file(RELATIVE_PATH up_to_prefix /prefix/${pkgconfig_dir} /prefix)
  string(REGEX REPLACE "/$" "" up_to_prefix ${up_to_prefix})
  set(TAVPREFS_PC_PREFIX "\${pcfiledir}/${up_to_prefix}")
endif()
foreach(kind LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE ${CMAKE_INSTALL_${kind}})
    set(TAVPREFS_PC_${kind} ${CMAKE_INSTALL_${kind}})
  else()
    set(TAVPREFS_PC_${kind} "\${prefix}/${CMAKE_INSTALL_${kind}}")
  endif()
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/cmake/tavprefs.pc.in ${CMAKE_BINARY_DIR}/cmake/tavprefs.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/cmake/tavprefs.pc DESTINATION ${pkgconfig_dir} COMPONENT dev)
