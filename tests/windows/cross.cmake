# The Windows build's tests, cross-built and run under wine (scripts/ports/windows/wine.sh):
# the platform's parts that need no display. The saved files (with the Windows part's own
# cases, and the conformance cases of the files: conformance/cases.txt), the mixer, the
# sounds' decoding and rate conversion, the pictures' decoding and the assets. The rules of
# play are the same code on every system and stay with the Linux build.
# A wine start costs seconds, so each group is one run of the program, not one run per test.
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
# GoogleTest from the source Debian ships with libgtest-dev.
add_subdirectory(/usr/src/googletest/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
target_compile_options(gtest PRIVATE ${KRELLIX_TEST_CODE_OPTIONS})

file(GLOB windows_test_sources CONFIGURE_DEPENDS platform/*_windows_test.cpp)
add_executable(krellix_tests test_main.cpp unit/saved_files_test.cpp unit/art_catalogue_test.cpp
               platform/audio_test.cpp platform/image_test.cpp conformance/file_cases.cpp
               ${windows_test_sources})
include(${CMAKE_CURRENT_LIST_DIR}/../conformance/table.cmake)
krellix_conformance(krellix_tests windows files)
target_compile_options(krellix_tests PRIVATE ${KRELLIX_WARNINGS} ${KRELLIX_TEST_CODE_OPTIONS})
target_include_directories(krellix_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(krellix_tests PRIVATE krellix_game krellix_assets gtest SDL2::SDL2
                      PkgConfig::PNG PkgConfig::PIXMAN)
target_compile_options(krellix_tests PRIVATE -include ${CMAKE_CURRENT_LIST_DIR}/posix_names.h)
target_link_options(krellix_tests PRIVATE -mconsole)
# The game's own manifest, so that the saved files are tried as the game uses them (long paths).
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/generated/windows/tests.rc
     CONTENT "1 24 \"${KRELLIX_MANIFEST_FILE}\"\n")
target_sources(krellix_tests PRIVATE ${PROJECT_BINARY_DIR}/generated/windows/tests.rc)
set_source_files_properties(${PROJECT_BINARY_DIR}/generated/windows/tests.rc PROPERTIES
                            OBJECT_DEPENDS ${KRELLIX_MANIFEST_FILE})
target_compile_definitions(krellix_tests PRIVATE SDL_MAIN_HANDLED UNICODE _UNICODE
  KRELLIX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  KRELLIX_BINARY_DIR="${PROJECT_BINARY_DIR}"
  KRELLIX_GAME_BINARY="$<TARGET_FILE:krellix>")

set(wine ${PROJECT_SOURCE_DIR}/scripts/ports/windows/wine.sh)
set(windows_groups
  "saved_files:SavedFiles*:WindowsFiles*"
  "sound:Mixer*:Decode*:Audio*:Sound*"
  "pictures:DecodePng*:LoadImage*:Image*:Art*"
  "conformance:Conformance*")
foreach(group IN LISTS windows_groups)
  string(FIND "${group}" ":" colon)
  string(SUBSTRING "${group}" 0 ${colon} name)
  math(EXPR colon "${colon} + 1")
  string(SUBSTRING "${group}" ${colon} -1 filter)
  add_test(NAME windows.${name}
           COMMAND ${wine} $<TARGET_FILE:krellix_tests> --gtest_filter=${filter} --gtest_brief=1)
  # One wine server serves every program of a wine folder, and its desktop lives on the X
  # display (or none) of the first program: the wine tests take turns.
  set_tests_properties(windows.${name} PROPERTIES TIMEOUT 600 RESOURCE_LOCK wineserver)
endforeach()

# A program folder the player may not write: the player's files in %LOCALAPPDATA%\Krellix.
add_test(NAME windows.player_folder
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/player_folder_test.sh $<TARGET_FILE:krellix_tests>)
set_tests_properties(windows.player_folder PROPERTIES TIMEOUT 300 RESOURCE_LOCK wineserver
                     SKIP_RETURN_CODE 77)

# The release archive and the setup program as a player gets them.
add_test(NAME windows.release
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/release_test.sh ${KRELLIX_WINDOWS_ZIP} ${CMAKE_OBJDUMP}
                 ${PROJECT_SOURCE_DIR} ${PROJECT_VERSION} ${KRELLIX_WINDOWS_VERSION})

# The fatal path as a player meets it: the program with a damaged sound stops after the intro.
krellix_embed_assets(krellix_assets_broken_wav ${KRELLIX_ASSET_DIR}
                     REPLACE sfx/Fire.wav ${CMAKE_CURRENT_LIST_DIR}/../process/damaged/Fire.wav)
add_executable(krellix_broken_wav ${PROJECT_SOURCE_DIR}/src/main.cpp)
target_link_libraries(krellix_broken_wav PRIVATE krellix_game krellix_assets_broken_wav)
target_link_options(krellix_broken_wav PRIVATE -mwindows)
add_test(NAME windows.fatal_message
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/fatal_test.sh $<TARGET_FILE:krellix_broken_wav>
                 "Failed to load sound files!")
set_tests_properties(windows.fatal_message PROPERTIES TIMEOUT 180 RESOURCE_LOCK wineserver)
