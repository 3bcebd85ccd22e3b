# Installing: the package script's ways of getting what is missing.
add_test(NAME install.deps_script COMMAND ${CMAKE_CURRENT_LIST_DIR}/deps_test.sh)
set_tests_properties(install.deps_script PROPERTIES TIMEOUT 60)
# The game installed with cmake --install, and unpacked from the release archive: its files in
# place and validated, started headless through bin/krellix, saving beside the real program.
foreach(mode IN ITEMS install archive)
  add_test(NAME install.${mode}
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/installed_test.sh ${mode} ${PROJECT_BINARY_DIR})
  set_tests_properties(install.${mode} PROPERTIES TIMEOUT 300)
endforeach()
# The window as a task bar sees it, in a virtual X server.
add_test(NAME install.task_bar COMMAND ${CMAKE_CURRENT_LIST_DIR}/task_bar_test.sh
                                        $<TARGET_FILE:krellix>)
set_tests_properties(install.task_bar PROPERTIES TIMEOUT 120)
# The .deb installed system-wide (into a throwaway root) and played by an ordinary user: the
# setting is kept in the player's data folder and comes back at the next start.
add_test(NAME install.deb_player COMMAND ${CMAKE_CURRENT_LIST_DIR}/deb_test.sh ${PROJECT_BINARY_DIR})
set_tests_properties(install.deb_player PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
