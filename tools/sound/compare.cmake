# Regenerates the sounds into OUT with GEN and compares each with the committed file in REF;
# MANIFEST is the list of the files built into the program.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${GEN} ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "krellix_gen_sound failed: ${rc}")
endif()
# The sounds are the manifest's wav and ogg files.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/AssetManifest.cmake)
krellix_read_manifest(${MANIFEST})
krellix_manifest_paths(files wav ogg)
set(differ "")
foreach(f IN LISTS files)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/${f} ${REF}/${f}
                  RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    list(APPEND differ ${f})
  endif()
endforeach()
if(differ)
  message(FATAL_ERROR "regenerated sounds differ from the committed ones: ${differ}")
endif()
message(STATUS "all ${files} regenerate byte for byte")
