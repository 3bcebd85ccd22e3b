# Faults from outside: a write cut short or killed, a flood of typed characters, a joypad
# pulled out (in the one test binary), and the real program in a folder it may not write.
target_sources(krellix_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/saved_files_faults_test.cpp
                                     ${CMAKE_CURRENT_LIST_DIR}/input_faults_test.cpp)
add_test(NAME faults.unwritable_folder
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/unwritable_folder.sh $<TARGET_FILE:krellix>)
set_tests_properties(faults.unwritable_folder PROPERTIES TIMEOUT 120)
