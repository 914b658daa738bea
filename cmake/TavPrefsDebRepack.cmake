# Run by cpack once the packages are made (CPACK_POST_BUILD_SCRIPTS). Every package is
# unpacked and built again with dpkg-deb, for what CPack's Debian generator cannot say:
# - the library package tells ldconfig of its library through a trigger (packaging/triggers,
#   in its control files), as Debian wants; the maintainer scripts that CPack adds to it,
#   which call ldconfig themselves, are taken out again;
# - the packages of CPACK_TAVPREFS_MULTIARCH_SAME_PACKAGES are "Multi-Arch: same";
# - the binaries lose their .comment section (the compilers' names and versions), as the
#   stripped binaries of a Debian package do;
# - a -dbgsym package's debugging files are not executable, and its documentation folder is
#   a link to that of the package it belongs to (of the same source), as Debian's own
#   -dbgsym packages have them;
# - md5sums is written anew for what the package now holds;
# - every file's time is SOURCE_DATE_EPOCH, or the time of the changelog's top entry when
#   it is not set, and dpkg-deb takes its archive times from it: two builds of one source
#   give the same bytes.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch $ENV{SOURCE_DATE_EPOCH})
else()
  execute_process(COMMAND dpkg-parsechangelog -l ${CPACK_TAVPREFS_CHANGELOG} -STimestamp
                  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE parsed)
  if(NOT parsed EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "no time in ${CPACK_TAVPREFS_CHANGELOG}: set SOURCE_DATE_EPOCH")
  endif()
endif()
find_program(objcopy NAMES objcopy REQUIRED)

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name ${package} NAME)
  string(REGEX REPLACE "_.*" "" package_name ${name})
  set(tree ${CPACK_TOPLEVEL_DIRECTORY}/repack)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND dpkg-deb -R ${package} ${tree} RESULT_VARIABLE unpacked)
  if(NOT unpacked EQUAL 0)
    message(FATAL_ERROR "dpkg-deb -R ${package} failed")
  endif()

  if(package_name STREQUAL CPACK_TAVPREFS_RUNTIME_PACKAGE)
    file(REMOVE ${tree}/DEBIAN/postinst ${tree}/DEBIAN/postrm)
  endif()
  if(package_name IN_LIST CPACK_TAVPREFS_MULTIARCH_SAME_PACKAGES)
    file(READ ${tree}/DEBIAN/control control)
    if(NOT control MATCHES "\nMulti-Arch:")
      string(REGEX REPLACE "(^|\n)(Architecture: [^\n]*)" "\\1\\2\nMulti-Arch: same" control
             "${control}")
      file(WRITE ${tree}/DEBIAN/control "${control}")
    endif()
  endif()
  if(package_name MATCHES "-dbgsym$")
    execute_process(COMMAND find ${tree}/usr/lib/debug -type f -exec chmod 0644 {} +)
    string(REGEX REPLACE "-dbgsym$" "" owner ${package_name})
    file(MAKE_DIRECTORY ${tree}/usr/share/doc)
    file(CREATE_LINK ${owner} ${tree}/usr/share/doc/${package_name} SYMBOLIC)
  else()
    file(GLOB_RECURSE files LIST_DIRECTORIES false ${tree}/usr/*)
    foreach(file IN LISTS files)
      if(IS_SYMLINK ${file})
        continue()
      endif()
      file(READ ${file} magic LIMIT 4 HEX)
      if(magic STREQUAL "7f454c46")
        execute_process(COMMAND ${objcopy} --remove-section=.comment ${file} RESULT_VARIABLE removed)
        if(NOT removed EQUAL 0)
          message(FATAL_ERROR "objcopy --remove-section=.comment ${file} failed")
        endif()
      endif()
    endforeach()
  endif()

  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${tree} ${tree}/usr/*)
  list(SORT files)
  set(md5sums "")
  foreach(file IN LISTS files)
    if(NOT IS_SYMLINK ${tree}/${file})
      file(MD5 ${tree}/${file} sum)
      string(APPEND md5sums "${sum}  ${file}\n")
    endif()
  endforeach()
  file(WRITE ${tree}/DEBIAN/md5sums "${md5sums}")

  execute_process(COMMAND find ${tree} -exec touch -h -d @${epoch} {} +)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoch}
                          dpkg-deb --root-owner-group -Zgzip -b ${tree} ${package}
                  OUTPUT_QUIET RESULT_VARIABLE packed)
  if(NOT packed EQUAL 0)
    message(FATAL_ERROR "dpkg-deb -b ${package} failed")
  endif()
  file(REMOVE_RECURSE ${tree})
endforeach()
