# Debian packages with CPack's DEB generator, one per install component
# (cmake/TavPrefsInstall.cmake); scripts/package builds them with the /usr prefix.
#   libtavprefscoreext1      runtime: the library (its name follows the SONAME)
#   libtavprefscoreext-dev   dev: header, unversioned link, pkg-config and CMake files
#   tavprefs-tools           tools: the three programs and their manual pages
# dpkg-shlibdeps works out the dependencies on the runtime packages of the libraries the
# binaries link (libsqlite3-0, libcrypto++8, libpugixml1v5 and the C and C++ libraries).
set(TAVPREFS_PACKAGE_CONTACT "TavPrefsCoreExt maintainers <maintainers@example.org>"
    CACHE STRING "Maintainer of the Debian packages: Name <address>")

set(runtime_package libtavprefscoreext${TAVPREFS_LIBRARY_SOVERSION})
set(dev_package libtavprefscoreext-dev)
set(tools_package tavprefs-tools)

# Every package carries its copyright file and changelog in /usr/share/doc/<package>/.
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^tavprefs \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog has no entry for ${PROJECT_VERSION} at its top")
endif()
set(changelog_gz ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${changelog_gz}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/packaging/changelog ${CMAKE_BINARY_DIR}/packaging/changelog
  COMMAND gzip -9 -n -f ${CMAKE_BINARY_DIR}/packaging/changelog
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${changelog_gz})
foreach(component runtime dev tools)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${changelog_gz}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${${component}_package} COMPONENT ${component})
endforeach()
# The message catalogue goes with the boundary header, for the host's developers.
install(FILES ${CMAKE_SOURCE_DIR}/docs/messages.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${dev_package} COMPONENT dev)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavprefs)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${TAVPREFS_PACKAGE_CONTACT})
# The binaries are stripped by the Debian generator itself as it moves their debugging
# information into the -dbgsym packages (CPACK_DEBIAN_<COMPONENT>_DEBUGINFO_PACKAGE); a
# strip before it would leave it none to move.
set(CPACK_STRIP_FILES OFF)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev tools)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The packages' architecture is that of the binaries, told by their multiarch folder: a
# 32-bit build on a 64-bit machine makes i386 packages, which install beside the amd64 ones.
if(CMAKE_LIBRARY_ARCHITECTURE)
  execute_process(COMMAND dpkg-architecture -t${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
                  OUTPUT_VARIABLE package_architecture OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_QUIET RESULT_VARIABLE asked)
  if(asked EQUAL 0 AND package_architecture)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${package_architecture})
  endif()
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# One source for all packages, so that tools see them as the build of one source.
set(CPACK_DEBIAN_PACKAGE_SOURCE tavprefs)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${runtime_package})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
# Each description: the synopsis, then lines of at most 72 characters.
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "preferences extension library for desktop hosts
A desktop host application loads TavPrefsCoreExt as one of its core
extensions and drives it through three C exports. It keeps the
preference values of the host's applications in XML documents, and
values marked encrypted in a SQLite vault whose values open only on the
machine and for the user that wrote them. It also checks the RSA
signature of the host's configuration document and writes its own
rotating diagnostic log.")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# ldconfig through a trigger, not through maintainer scripts (cmake/TavPrefsDebRepack.cmake);
# the symbols file names the three exports, the only ones the library has.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/triggers
    ${CMAKE_SOURCE_DIR}/packaging/symbols)
set(CPACK_DEBIAN_RUNTIME_DEBUGINFO_PACKAGE ON)
set(CPACK_TAVPREFS_RUNTIME_PACKAGE ${runtime_package})
# Multi-Arch: same (the 32-bit host's i386 packages install beside the amd64 ones).
set(CPACK_TAVPREFS_MULTIARCH_SAME_PACKAGES ${runtime_package} ${runtime_package}-dbgsym
    ${dev_package})
set(CPACK_TAVPREFS_CHANGELOG ${CMAKE_SOURCE_DIR}/packaging/changelog)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/TavPrefsDebRepack.cmake)

set(CPACK_DEBIAN_DEV_PACKAGE_NAME ${dev_package})
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "${runtime_package} (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_DEV_DESCRIPTION "preferences extension library for desktop hosts - development files
The C boundary header <tavprefs/extension.h> of TavPrefsCoreExt, the
link to the library, the pkg-config file tavprefs.pc and the CMake
package TavPrefs (find_package(TavPrefs CONFIG) gives TavPrefs::TavPrefs
and TavPrefs::Headers).")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME ${tools_package})
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
# prefs-host loads the library with dlopen, which dpkg-shlibdeps cannot see.
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "${runtime_package} (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_TOOLS_DEBUGINFO_PACKAGE ON)
set(CPACK_DEBIAN_TOOLS_DESCRIPTION "tools of the TavPrefsCoreExt preferences extension
prefs-host loads the extension as a host application does, sends it
requests and prints its log file as UTF-8 text; tavconfig-sign makes the
signing keys and the signature document of a configuration file;
tavvault tells which key of this machine and user opens each record of
a vault file, without showing any value.")

include(CPack)
