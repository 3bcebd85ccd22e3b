# Faults from outside: a write cut short or killed, odd things in a shared folder or on a
# shared machine, a flood of
# typed characters, a joypad pulled out (in the one test binary), and the real program in a
# folder it may not write, without its folder, started with its standard streams closed, and
# under a limit of memory.
target_sources(krellix_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/saved_files_faults_test.cpp
                                     ${CMAKE_CURRENT_LIST_DIR}/shared_folder_test.cpp
                                     ${CMAKE_CURRENT_LIST_DIR}/player_folder_test.cpp
                                     ${CMAKE_CURRENT_LIST_DIR}/shared_machine_test.cpp
                                     ${CMAKE_CURRENT_LIST_DIR}/input_faults_test.cpp)
add_test(NAME faults.unwritable_folder
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/unwritable_folder.sh $<TARGET_FILE:krellix>)
set_tests_properties(faults.unwritable_folder PROPERTIES TIMEOUT 120)
add_test(NAME faults.no_app_folder
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/no_app_folder.sh $<TARGET_FILE:krellix>)
add_test(NAME faults.outside_limits
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/outside_limits.sh $<TARGET_FILE:krellix>)
set_tests_properties(faults.outside_limits PROPERTIES TIMEOUT 180)
add_test(NAME faults.system_folder
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/system_folder.sh $<TARGET_FILE:krellix>)
set_tests_properties(faults.system_folder PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
add_test(NAME faults.closed_streams
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/closed_streams.sh $<TARGET_FILE:krellix>)
# Memory running out at start-up, wherever it runs out: one message, never a crash.
add_test(NAME faults.out_of_memory
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/out_of_memory.sh $<TARGET_FILE:krellix>)
set_tests_properties(faults.no_app_folder faults.closed_streams faults.out_of_memory PROPERTIES
                     TIMEOUT 120 SKIP_RETURN_CODE 77)
