# The Debian package made by `cpack -G DEB` in the build tree: what is
# installed, with the dependencies dpkg-shlibdeps finds in the programs (none
# for a fully static one), and kavrin registered as an alternative for
# `editor` below nano's priority of 40, so that installing it changes no one's
# default editor.
set(KAVRIN_EDITOR_PRIORITY 20)

set(CPACK_PACKAGE_NAME kavrin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small full-screen text editor with control-key commands")
set(CPACK_PACKAGE_DESCRIPTION
    "kavrin edits one file per run in an 80x24 window over a help line, with\n\
control-key commands (two-key sequences under ^K, ^Q and ^O), a marked\n\
block, place markers, find and replace, and an exit dialogue that saves with\n\
or without a .BAK copy of the previous file.")
set(CPACK_PACKAGE_CONTACT "kavrin developers <kavrin@localhost>")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PROVIDES editor)

set(KAVRIN_PACKAGED_PROGRAM ${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/kavrin)
foreach(script postinst prerm)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/debian/${script}.in
                 ${CMAKE_BINARY_DIR}/packaging/${script} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
endforeach()
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/packaging/postinst
                                       ${CMAKE_BINARY_DIR}/packaging/prerm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_GENERATOR DEB)
include(CPack)
