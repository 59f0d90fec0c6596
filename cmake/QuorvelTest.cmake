# quorvel_add_test(name SOURCES file... LIBRARIES lib... [LABELS label...])
# One executable per test file, registered with ctest. Its labels are the folders it lies in
# below tests/, so that `ctest -L automation` runs tests/platform/automation and `-L window`
# everything below tests/platform/window, and any LABELS given besides.
if(CMAKE_CROSSCOMPILING)
    # Built for the target from Debian's GoogleTest sources.
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
    # mingw-w64's <chrono> spells "µs", which GBK lacks; GoogleTest has no texts of ours.
    target_compile_options(gtest PRIVATE -fexec-charset=UTF-8)
    target_compile_options(gtest_main PRIVATE -fexec-charset=UTF-8)
else()
    find_package(GTest REQUIRED)
endif()

function(quorvel_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gtest_main)
    add_test(NAME ${name} COMMAND ${name})
    quorvel_folder_labels(labels)
    list(APPEND labels ${ARG_LABELS})
    list(REMOVE_DUPLICATES labels)
    set_tests_properties(${name} PROPERTIES LABELS "${labels}")
endfunction()

# The names of the folders from tests/ down to the one being read, as a list.
function(quorvel_folder_labels result)
    file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}/tests" "${CMAKE_CURRENT_SOURCE_DIR}")
    string(REPLACE "/" ";" labels "${folder}")
    set(${result} "${labels}" PARENT_SCOPE)
endfunction()
