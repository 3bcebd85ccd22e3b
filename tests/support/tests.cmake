# The replay facility joins the one test binary.
target_sources(krellix_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/replay.cpp)
