# The real program as a process, on its fatal paths: the exact message on the standard error
# stream with no line break, status 255, nothing saved. The damaged-asset variants are the same
# program with one embedded file replaced.
set(damaged ${CMAKE_CURRENT_LIST_DIR}/damaged)
foreach(variant IN ITEMS png:gfx/bullet.png:bullet.png wav:sfx/Fire.wav:Fire.wav
                         ogg:music/thefly.ogg:thefly.ogg)
  string(REPLACE ":" ";" parts ${variant})
  list(GET parts 0 kind)
  list(GET parts 1 path)
  list(GET parts 2 file)
  krellix_embed_assets(krellix_assets_broken_${kind} ${KRELLIX_ASSET_DIR}
                       REPLACE ${path} ${damaged}/${file})
  add_executable(krellix_broken_${kind} ${PROJECT_SOURCE_DIR}/src/main.cpp)
  target_link_libraries(krellix_broken_${kind} PRIVATE krellix_game krellix_assets_broken_${kind})
endforeach()

set(fatal ${CMAKE_CURRENT_LIST_DIR}/fatal.sh)
add_test(NAME process.no_display
  COMMAND ${fatal} $<TARGET_FILE:krellix> prefix
          "Krellix needs a display, but no video device could be started (" nosuchdriver)
add_test(NAME process.no_desktop
  COMMAND ${fatal} $<TARGET_FILE:krellix> exact
          "Krellix needs a display, but no video device could be started (no X11 or Wayland desktop was found)."
          none)
add_test(NAME process.unreachable_desktop
  COMMAND ${fatal} $<TARGET_FILE:krellix> exact
          "Krellix needs a display, but no video device could be started (the display \":231\" named by DISPLAY could not be reached)."
          unreachable)
add_test(NAME process.eight_bit_screen
  COMMAND ${fatal} $<TARGET_FILE:krellix> exact
          "This game requires a graphics card that supports at least 16 bit graphics!" xvfb8)
add_test(NAME process.missing_picture
  COMMAND ${fatal} $<TARGET_FILE:krellix_broken_png> exact "One or more graphics files missing!"
          offscreen)
add_test(NAME process.broken_wav
  COMMAND ${fatal} $<TARGET_FILE:krellix_broken_wav> exact "Failed to load sound files!" offscreen)
add_test(NAME process.broken_ogg
  COMMAND ${fatal} $<TARGET_FILE:krellix_broken_ogg> exact "Failed to load sound files!" offscreen)
set_tests_properties(process.no_display process.no_desktop process.unreachable_desktop
                     process.eight_bit_screen process.missing_picture process.broken_wav
                     process.broken_ogg PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77)
