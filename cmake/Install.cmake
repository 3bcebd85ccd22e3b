# Installing and the release archive.
#
# The game keeps "config" and "scores" beside its program, so the program goes into a folder of
# its own, <prefix>/lib/krellix, and <prefix>/bin/krellix is a symbolic link to it: started
# through the link, the game still finds its own folder. The default prefix is the player's
# ~/.local, whose folders the player may write; a system-wide prefix installs a game that
# cannot save (README, "Installing").
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT AND DEFINED ENV{HOME})
  set(CMAKE_INSTALL_PREFIX "$ENV{HOME}/.local" CACHE PATH "Where cmake --install puts the game"
      FORCE)
endif()

set(KRELLIX_PROGRAM_DIR lib/krellix)
install(TARGETS krellix RUNTIME DESTINATION ${KRELLIX_PROGRAM_DIR})
install(CODE "
  set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
  file(MAKE_DIRECTORY \"\${bin}\")
  file(CREATE_LINK ../${KRELLIX_PROGRAM_DIR}/krellix \"\${bin}/krellix\" SYMBOLIC)
  message(STATUS \"Installing: \${bin}/krellix -> ../${KRELLIX_PROGRAM_DIR}/krellix\")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${bin}/krellix\")
")
install(FILES desktop/krellix.desktop DESTINATION share/applications)
install(FILES desktop/org.krellix.krellix.metainfo.xml DESTINATION share/metainfo)
install(DIRECTORY desktop/icons/ DESTINATION share/icons)
install(FILES README.md LICENSE DESTINATION share/doc/krellix)

# cpack -G TGZ (and -G DEB) in the build folder: the same tree, under krellix-<version>-Linux/.
set(CPACK_PACKAGE_NAME krellix)
set(CPACK_PACKAGE_VENDOR "Krellix")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Full-screen arcade shooter against a marching alien formation")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR TGZ)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Krellix developers")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
