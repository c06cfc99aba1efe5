# The folder-scan benchmark program. Included from a CMakeLists.txt after src/, or given to
# CMake as CMAKE_PROJECT_INCLUDE by bench/scan.sh, in which case it waits until the program's
# targets exist.
if(NOT TARGET tallowick_ui)
    set(TALLOWICK_BENCH_SCAN_FILE ${CMAKE_CURRENT_LIST_FILE})
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL include "${TALLOWICK_BENCH_SCAN_FILE}")
    return()
endif()
add_executable(bench_scan ${CMAKE_CURRENT_LIST_DIR}/scan.cpp)
target_link_libraries(bench_scan PRIVATE tallowick_ui)
set_target_properties(bench_scan PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
