# The Windows program: its icon, version information and manifest built into krellix.exe, the
# release archive, krellix-<version>-windows-x64.zip (target windows_zip): the program, which
# carries every asset, with the README for Windows players and the licence; and the setup
# program beside it, krellix-<version>-windows-x64-setup.exe (target windows_setup, Debian's
# makensis), which installs the same three files.
set(windows_dir ${PROJECT_SOURCE_DIR}/desktop/windows)
set(windows_gen ${PROJECT_BINARY_DIR}/generated/windows)
file(GLOB windows_icon_pngs ${PROJECT_SOURCE_DIR}/desktop/icons/hicolor/*/apps/krellix.png)
set(KRELLIX_ICO ${windows_gen}/krellix.ico)
set(KRELLIX_MANIFEST_FILE ${windows_gen}/krellix.exe.manifest)

include(${PROJECT_SOURCE_DIR}/cmake/WindowsVersion.cmake)
configure_file(${windows_dir}/krellix.exe.manifest.in ${KRELLIX_MANIFEST_FILE} @ONLY)
add_custom_command(OUTPUT ${KRELLIX_ICO}
  COMMAND ${windows_dir}/make_icon.sh ${KRELLIX_ICO} ${windows_icon_pngs}
  DEPENDS ${windows_dir}/make_icon.sh ${windows_icon_pngs}
  COMMENT "The program's icon from the desktop icons")
configure_file(${windows_dir}/krellix.rc.in ${windows_gen}/krellix.rc @ONLY)
set_source_files_properties(${windows_gen}/krellix.rc PROPERTIES
  OBJECT_DEPENDS "${KRELLIX_ICO};${KRELLIX_MANIFEST_FILE}")
target_sources(krellix PRIVATE ${windows_gen}/krellix.rc)
# A window of its own and no console; the release carries no debugging symbols.
target_link_options(krellix PRIVATE -mwindows $<$<CONFIG:Release>:-s>)

set(KRELLIX_WINDOWS_RELEASE krellix-${PROJECT_VERSION}-windows-x64)
set(stage ${PROJECT_BINARY_DIR}/release/${KRELLIX_WINDOWS_RELEASE})
# The README a Windows player opens in Notepad: plain text with Windows' line ends.
set(windows_readme ${windows_gen}/README.txt)
configure_file(${windows_dir}/README.txt.in ${windows_readme} @ONLY NEWLINE_STYLE CRLF)
set(release_files ${windows_readme})
set(copies COMMAND ${CMAKE_COMMAND} -E copy ${windows_readme} ${stage}/README.txt)
set(setup_defines)
if(EXISTS ${PROJECT_SOURCE_DIR}/LICENSE)
  list(APPEND release_files ${PROJECT_SOURCE_DIR}/LICENSE)
  list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/LICENSE
       ${stage}/LICENSE.txt)
  set(setup_defines -DLICENSE)
else()
  message(WARNING "There is no LICENSE file: the Windows release goes without one")
endif()
set(KRELLIX_WINDOWS_ZIP ${PROJECT_BINARY_DIR}/${KRELLIX_WINDOWS_RELEASE}.zip)
add_custom_command(OUTPUT ${KRELLIX_WINDOWS_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${PROJECT_BINARY_DIR}/release
  COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:krellix> ${stage}/krellix.exe
  ${copies}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${KRELLIX_WINDOWS_ZIP}
  COMMAND ${CMAKE_COMMAND} -E chdir ${PROJECT_BINARY_DIR}/release
          ${CMAKE_COMMAND} -E tar cf ${KRELLIX_WINDOWS_ZIP} --format=zip ${KRELLIX_WINDOWS_RELEASE}
  DEPENDS krellix ${release_files}
  COMMENT "The Windows release, ${KRELLIX_WINDOWS_RELEASE}.zip")
add_custom_target(windows_zip ALL DEPENDS ${KRELLIX_WINDOWS_ZIP})

# The setup program, from the same staged folder as the archive.
find_program(KRELLIX_MAKENSIS makensis REQUIRED)
set(KRELLIX_WINDOWS_SETUP ${PROJECT_BINARY_DIR}/${KRELLIX_WINDOWS_RELEASE}-setup.exe)
add_custom_command(OUTPUT ${KRELLIX_WINDOWS_SETUP}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${KRELLIX_WINDOWS_SETUP}
  COMMAND ${CMAKE_COMMAND} -E chdir ${stage}
          ${KRELLIX_MAKENSIS} -V2 -NOCD -DVERSION=${PROJECT_VERSION}
          -DWIN_VERSION=${KRELLIX_WINDOWS_VERSION} -DICON=${KRELLIX_ICO}
          -DOUTFILE=${KRELLIX_WINDOWS_SETUP} ${setup_defines} ${windows_dir}/krellix.nsi
  DEPENDS ${KRELLIX_WINDOWS_ZIP} ${windows_dir}/krellix.nsi ${KRELLIX_ICO}
  COMMENT "The Windows setup program, ${KRELLIX_WINDOWS_RELEASE}-setup.exe")
add_custom_target(windows_setup ALL DEPENDS ${KRELLIX_WINDOWS_SETUP})
