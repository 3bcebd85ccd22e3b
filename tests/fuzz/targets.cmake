# The fuzz targets, one reader of outside bytes each: <name>.cpp here, seeds in corpus/<name>/.
set(krellix_fuzz_targets scores config png wav ogg)

function(krellix_fuzz_executable executable target)
  add_executable(${executable} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${target}.cpp ${ARGN})
  target_include_directories(${executable} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}
                                                   ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/..)
  target_compile_options(${executable} PRIVATE ${KRELLIX_WARNINGS})
  target_link_libraries(${executable} PRIVATE krellix_game krellix_assets)
endfunction()
