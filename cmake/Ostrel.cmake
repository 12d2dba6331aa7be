# Helpers for the layer's libraries, programs, drivers, resources and tests.

set(OST_PUBLIC_INCLUDE ${CMAKE_SOURCE_DIR}/platform/include)
set(OST_INTERNAL_INCLUDE ${CMAKE_SOURCE_DIR}/platform)

# The program's include root holds ostrel/ and nothing of platform/, so that a program file that
# names one of the layer's internals does not compile: its code sees only the public API.
set(OST_PROGRAM_INCLUDE ${CMAKE_BINARY_DIR}/include/program)
file(MAKE_DIRECTORY ${OST_PROGRAM_INCLUDE})
file(CREATE_LINK ${CMAKE_SOURCE_DIR}/ostrel ${OST_PROGRAM_INCLUDE}/ostrel SYMBOLIC)

# Code of the program: ost_program_code(target)
function(ost_program_code target)
  target_include_directories(${target} PRIVATE ${OST_PUBLIC_INCLUDE} ${OST_PROGRAM_INCLUDE})
endfunction()

# A shared library of the platform layer: ost_layer_library(name SOURCES ... [DEPS ...])
function(ost_layer_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} SHARED ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${OST_PUBLIC_INCLUDE} ${OST_INTERNAL_INCLUDE})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET default)
endfunction()

# A program of the layer (two-part executable, started by `win` or from a shell):
# ost_program(name SOURCES ... [DEPS ...])
function(ost_program name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${OST_PUBLIC_INCLUDE})
  target_link_libraries(${name} PRIVATE winstart ${A_DEPS})
  # The kernel finds the program's resource table and exports by name in the executable.
  set_target_properties(${name} PROPERTIES ENABLE_EXPORTS ON)
endfunction()

# A loadable module named like a Windows file: ost_module(target FILENAME PDF.DRV SOURCES ... [DEPS ...])
function(ost_module name)
  cmake_parse_arguments(A "" "FILENAME" "SOURCES;DEPS" ${ARGN})
  add_library(${name} MODULE ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${OST_PUBLIC_INCLUDE})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  string(REGEX REPLACE "\\.[^.]*$" "" base "${A_FILENAME}")
  string(REGEX MATCH "\\.[^.]*$" ext "${A_FILENAME}")
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME "${base}" SUFFIX "${ext}")
endfunction()

# Compiles a resource script into the target: ost_resources(target script.rc)
function(ost_resources target script)
  get_filename_component(abs ${script} ABSOLUTE)
  get_filename_component(dir ${abs} DIRECTORY)
  get_filename_component(base ${script} NAME_WE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_${base}_rc.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ost_rc ${abs} -o ${out}
    DEPENDS ost_rc ${abs}
    IMPLICIT_DEPENDS CXX ${abs}
    WORKING_DIRECTORY ${dir}
    COMMENT "Compiling resources ${script}")
  # The script's bitmap and icon files, named from its folder, are read by the compiler; list them
  # as dependencies.
  file(STRINGS ${abs} lines REGEX "\"[^\"]+\\.(bmp|BMP|ico|ICO)\"")
  set(deps)
  foreach(l ${lines})
    string(REGEX MATCH "\"([^\"]+\\.(bmp|BMP|ico|ICO))\"" m "${l}")
    list(APPEND deps ${dir}/${CMAKE_MATCH_1})
  endforeach()
  if(deps)
    set_property(SOURCE ${out} APPEND PROPERTY OBJECT_DEPENDS ${deps})
  endif()
  target_sources(${target} PRIVATE ${out})
endfunction()

# A GoogleTest binary registered with ctest: ost_test(name SOURCES ... [LIBS ...] [LABELS ...])
function(ost_test name)
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${OST_PUBLIC_INCLUDE} ${OST_INTERNAL_INCLUDE} ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
                                           BUILD_RPATH "${OST_BIN_DIR}" ENABLE_EXPORTS ON)
  add_test(NAME ${name} COMMAND ${name})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT}
    ENVIRONMENT "OST_BIN_DIR=${OST_BIN_DIR};OST_SOURCE_DIR=${CMAKE_SOURCE_DIR};OST_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data")
  if(A_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${A_LABELS}")
  endif()
endfunction()
