# The game's code stays above the platform: no system library's header in its folders, and of
# the platform only the headers that platform.h names as the game's.
add_test(NAME layering.game_stays_above_the_platform
  COMMAND ${CMAKE_COMMAND} -DSRC=${PROJECT_SOURCE_DIR}/src -P ${CMAKE_CURRENT_LIST_DIR}/check.cmake)
