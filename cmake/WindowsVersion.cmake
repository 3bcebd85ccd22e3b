# The project's version as Windows gives a program's: four numbers, in the version information's
# text and numbers alike, in the setup program's and in Apps & features. The release keeps the
# project's own name for it (1.01) in its files' names, but four numbers cannot keep the minor
# part's leading zero (1.01 would read 1.1): its two digits become the minor and patch numbers,
# so that 1.01 is 1.0.1.0 on Windows. Sets KRELLIX_WINDOWS_VERSION (1.0.1.0) and
# KRELLIX_WINDOWS_VERSION_NUMBERS (1,0,1,0).
if(PROJECT_VERSION_MINOR MATCHES "^([0-9])([0-9])$")
  set(windows_minor ${CMAKE_MATCH_1})
  set(windows_patch ${CMAKE_MATCH_2})
else()
  math(EXPR windows_minor "0${PROJECT_VERSION_MINOR}+0")
  math(EXPR windows_patch "0${PROJECT_VERSION_PATCH}+0")
endif()
math(EXPR windows_major "${PROJECT_VERSION_MAJOR}+0")
set(KRELLIX_WINDOWS_VERSION ${windows_major}.${windows_minor}.${windows_patch}.0)
string(REPLACE "." "," KRELLIX_WINDOWS_VERSION_NUMBERS ${KRELLIX_WINDOWS_VERSION})
