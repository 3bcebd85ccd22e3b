# The table of conformance cases (cases.txt) built into a runner's program: table.h reads it
# from conformance_cases.inc, made here from the table at each configure (an edit of the table
# configures again).
include_guard(GLOBAL)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_CURRENT_LIST_DIR}/cases.txt)
file(READ ${CMAKE_CURRENT_LIST_DIR}/cases.txt krellix_conformance_text)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/generated/conformance/conformance_cases.inc
     CONTENT "R\"cases(@krellix_conformance_text@)cases\"\n" @ONLY)

# `target` runs the cases of `runner` (program or files) for `system` (linux or windows).
function(krellix_conformance target system runner)
  target_include_directories(${target} PRIVATE ${PROJECT_BINARY_DIR}/generated/conformance)
  target_compile_definitions(${target} PRIVATE KRELLIX_CONFORMANCE_SYSTEM="${system}"
                             KRELLIX_CONFORMANCE_RUNNER="${runner}")
endfunction()
