# The Windows program: its icon, version information and manifest built into krellix.exe, and
# the release archive, krellix-<version>-windows-x64.zip (target windows_zip): the program,
# which carries every asset, with the README and the licence.
set(windows_dir ${PROJECT_SOURCE_DIR}/desktop/windows)
set(windows_gen ${PROJECT_BINARY_DIR}/generated/windows)
file(GLOB windows_icon_pngs ${PROJECT_SOURCE_DIR}/desktop/icons/hicolor/*/apps/krellix.png)
set(KRELLIX_ICO ${windows_gen}/krellix.ico)
set(KRELLIX_MANIFEST_FILE ${windows_dir}/krellix.exe.manifest)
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
set(release_files ${PROJECT_SOURCE_DIR}/README.md)
set(copies COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/README.md ${stage}/README.txt)
if(EXISTS ${PROJECT_SOURCE_DIR}/LICENSE)
  list(APPEND release_files ${PROJECT_SOURCE_DIR}/LICENSE)
  list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/LICENSE
       ${stage}/LICENSE.txt)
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
