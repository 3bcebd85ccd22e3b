# The player's-eye runs: the real program in a real X server (Xvfb at 1920 x 1080 with the
# openbox window manager), real key events from xdotool, screenshots of the root window taken
# with ImageMagick's import, the saved files compared byte for byte.
include(${CMAKE_CURRENT_LIST_DIR}/../conformance/table.cmake)
add_executable(krellix_e2e ${CMAKE_CURRENT_LIST_DIR}/e2e_test.cpp ${CMAKE_CURRENT_LIST_DIR}/x_session.cpp
               ${CMAKE_CURRENT_LIST_DIR}/../conformance/program_cases.cpp)
target_include_directories(krellix_e2e PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_CURRENT_LIST_DIR}/..)
krellix_conformance(krellix_e2e linux program)
target_compile_options(krellix_e2e PRIVATE ${KRELLIX_WARNINGS} ${KRELLIX_SCREENSHOT_TEST_OPTIONS})
target_link_libraries(krellix_e2e PRIVATE GTest::gtest_main)
target_compile_definitions(krellix_e2e PRIVATE
  KRELLIX_GAME_BINARY="$<TARGET_FILE:krellix>"
  KRELLIX_BINARY_DIR="${PROJECT_BINARY_DIR}")
add_dependencies(krellix_e2e krellix)
gtest_discover_tests(krellix_e2e TEST_PREFIX e2e. DISCOVERY_TIMEOUT 60
                     PROPERTIES TIMEOUT 600 RUN_SERIAL TRUE)

# The Windows program under wine, on the same kind of desktop, when the Windows build's
# krellix.exe is named (scripts/ports/windows/ci.sh does), and its setup program when that is
# named too. The wine folder is made first.
set(KRELLIX_WINDOWS_EXE "" CACHE FILEPATH "The Windows build's krellix.exe, played under wine")
set(KRELLIX_WINDOWS_SETUP "" CACHE FILEPATH "The Windows build's setup program, run under wine")
if(KRELLIX_WINDOWS_EXE)
  # The wine folder scripts/ports/windows/wine.sh makes and uses.
  if(DEFINED ENV{KRELLIX_WINEPREFIX})
    set(wine_prefix $ENV{KRELLIX_WINEPREFIX})
  elseif(DEFINED ENV{KRELLIX_PORT_CACHE})
    set(wine_prefix $ENV{KRELLIX_PORT_CACHE}/wine)
  else()
    set(wine_prefix $ENV{HOME}/.cache/krellix-ports/wine)
  endif()
  add_executable(krellix_wine_e2e ${CMAKE_CURRENT_LIST_DIR}/wine_test.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/x_session.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/../conformance/program_cases.cpp)
  target_include_directories(krellix_wine_e2e PRIVATE ${CMAKE_CURRENT_LIST_DIR}
                             ${CMAKE_CURRENT_LIST_DIR}/..)
  krellix_conformance(krellix_wine_e2e windows program)
  target_compile_options(krellix_wine_e2e PRIVATE ${KRELLIX_WARNINGS} ${KRELLIX_SCREENSHOT_TEST_OPTIONS})
  target_link_libraries(krellix_wine_e2e PRIVATE GTest::gtest_main)
  target_compile_definitions(krellix_wine_e2e PRIVATE
    KRELLIX_GAME_BINARY="$<TARGET_FILE:krellix>"
    KRELLIX_WINDOWS_EXE="${KRELLIX_WINDOWS_EXE}"
    KRELLIX_WINEPREFIX="${wine_prefix}"
    KRELLIX_WINE_SH="${PROJECT_SOURCE_DIR}/scripts/ports/windows/wine.sh"
    KRELLIX_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(KRELLIX_WINDOWS_SETUP)
    include(${PROJECT_SOURCE_DIR}/cmake/WindowsVersion.cmake)
    target_compile_definitions(krellix_wine_e2e PRIVATE
      KRELLIX_WINDOWS_SETUP="${KRELLIX_WINDOWS_SETUP}"
      KRELLIX_WINDOWS_VERSION="${KRELLIX_WINDOWS_VERSION}")
  endif()
  # The wine folder made, and no earlier wine program left holding another display.
  add_test(NAME wine.prefix COMMAND ${PROJECT_SOURCE_DIR}/scripts/ports/windows/wine.sh --ended)
  set_tests_properties(wine.prefix PROPERTIES FIXTURES_SETUP wine_prefix
                       ENVIRONMENT KRELLIX_WINEPREFIX=${wine_prefix})
  gtest_discover_tests(krellix_wine_e2e TEST_PREFIX wine. DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 900 RUN_SERIAL TRUE FIXTURES_REQUIRED wine_prefix)
endif()
