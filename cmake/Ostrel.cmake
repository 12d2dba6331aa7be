# Helpers for the layer's libraries, programs, drivers, resources and tests.

set(OST_PUBLIC_INCLUDE ${CMAKE_SOURCE_DIR}/platform/include)

# Include roots of their own: the program's holds ostrel/ and nothing of platform/, so that a
# program file naming one of the layer's internals does not compile (the program sees only the
# public API); the layer's holds platform/ and nothing of the program. Tests and benchmarks
# include from the repository's root and see both.
set(OST_PROGRAM_INCLUDE ${CMAKE_BINARY_DIR}/include/program)
set(OST_LAYER_INCLUDE ${CMAKE_BINARY_DIR}/include/layer)
file(MAKE_DIRECTORY ${OST_PROGRAM_INCLUDE} ${OST_LAYER_INCLUDE})
file(CREATE_LINK ${CMAKE_SOURCE_DIR}/ostrel ${OST_PROGRAM_INCLUDE}/ostrel SYMBOLIC)
file(CREATE_LINK ${CMAKE_SOURCE_DIR}/platform ${OST_LAYER_INCLUDE}/platform SYMBOLIC)

# Every shared library and module of the layer names each library it calls: a symbol left
# undefined fails its link. With each library linking only those below it (a cycle of shared
# libraries fails the configure), this is what keeps the layers looking down, and a package used
# by a library that does not link it itself is caught too. Clang links its sanitizer and fuzzer
# runtimes into executables only, so those builds leave the check to the others.
set(OST_NO_UNDEFINED "LINKER:-z,defs")
if(OSTREL_FUZZ OR (OSTREL_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang"))
  set(OST_NO_UNDEFINED "")
endif()

# Code of the program: ost_program_code(target)
function(ost_program_code target)
  target_include_directories(${target} PRIVATE ${OST_PUBLIC_INCLUDE} ${OST_PROGRAM_INCLUDE})
endfunction()

# Code of the layer outside its libraries (its programs, drivers and build tools): ost_layer_code(target)
function(ost_layer_code target)
  target_include_directories(${target} PRIVATE ${OST_PUBLIC_INCLUDE} ${OST_LAYER_INCLUDE})
endfunction()

# A shared library of the platform layer:
# ost_layer_library(name SOURCES ... [DEPS layer libraries below it ...] [PACKAGES ...])
# The layer's libraries are seen by those that link it; its packages by nobody else.
function(ost_layer_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PACKAGES" ${ARGN})
  add_library(${name} SHARED ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${OST_PUBLIC_INCLUDE} PRIVATE ${OST_LAYER_INCLUDE})
  target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${A_PACKAGES})
  target_link_options(${name} PRIVATE ${OST_NO_UNDEFINED})
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET default)
endfunction()

# A part of a layer's library in a module of its own, which that library loads when the part is
# first used, so that the packages behind it are loaded only then. It lands beside the layer's
# libraries, where the loader looks (kernel::LayerModuleEntry), and every program depends on it:
# ost_layer_module(name SOURCES ... DEPS layer libraries ... [PACKAGES ...])
function(ost_layer_module name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PACKAGES" ${ARGN})
  add_library(${name} MODULE ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${OST_PUBLIC_INCLUDE} ${OST_LAYER_INCLUDE})
  target_link_libraries(${name} PRIVATE ${A_DEPS} ${A_PACKAGES})
  target_link_options(${name} PRIVATE ${OST_NO_UNDEFINED})
  add_dependencies(winmodules ${name})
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
  target_link_options(${name} PRIVATE ${OST_NO_UNDEFINED})
  string(REGEX REPLACE "\\.[^.]*$" "" base "${A_FILENAME}")
  string(REGEX MATCH "\\.[^.]*$" ext "${A_FILENAME}")
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME "${base}" SUFFIX "${ext}")
endfunction()

# A printer driver, built on the print layer's driver base, with the spooler's PRINTTOFILE dialog
# and the given resource scripts of its own as its resources:
# ost_driver(target FILENAME PDF.DRV SOURCES ... [RESOURCES script.rc ...] [PACKAGES ...])
function(ost_driver name)
  cmake_parse_arguments(A "" "FILENAME" "SOURCES;RESOURCES;PACKAGES" ${ARGN})
  ost_module(${name} FILENAME ${A_FILENAME} SOURCES ${A_SOURCES} DEPS winprint ${A_PACKAGES})
  ost_layer_code(${name})
  set(print ${CMAKE_SOURCE_DIR}/platform/print)
  set(text "#include <windows.h>\n#include \"${print}/driver/dialogs.h\"\n")
  set(parts ${print}/spool/printfile.rc)
  foreach(part ${A_RESOURCES})
    get_filename_component(part ${part} ABSOLUTE)
    list(APPEND parts ${part})
  endforeach()
  foreach(part ${parts})
    file(READ ${part} body)
    string(APPEND text "${body}")
  endforeach()
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${name}.rc)
  file(CONFIGURE OUTPUT ${rc} CONTENT "${text}" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${parts})
  ost_resources(${name} ${rc})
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
# It runs with OST_BIN_DIR and WIN_SYSTEM_DIR naming the test tree: the programs it starts are found
# there, and the modules it loads, like those that the runnable tree's programs load, are found there
# as modules of the system.
function(ost_test name)
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${OST_PUBLIC_INCLUDE} ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
                                           BUILD_RPATH "${OST_BIN_DIR}" ENABLE_EXPORTS ON)
  add_dependencies(${name} ost_test_tree)
  add_test(NAME ${name} COMMAND ${name})
  add_dependencies(${name} winmodules)  # the layer as it runs, its modules too
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT}
    ENVIRONMENT "OST_BIN_DIR=${OST_TEST_BIN_DIR};WIN_SYSTEM_DIR=${OST_TEST_BIN_DIR};OST_SOURCE_DIR=${CMAKE_SOURCE_DIR};OST_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data")
  if(A_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${A_LABELS}")
  endif()
endfunction()

# The targets of the current folder and of those below it land in the test tree, linked against
# the runnable tree's libraries: ost_output_to_test_tree()
macro(ost_output_to_test_tree)
  set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${OST_TEST_BIN_DIR})
  set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${OST_TEST_BIN_DIR})
  set(CMAKE_BUILD_RPATH ${OST_BIN_DIR})
endmacro()

# The executables, shared libraries and modules of dir and the folders below it that land in the
# runnable tree: ost_runnable_targets(out dir)
function(ost_runnable_targets out dir)
  set(found)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "EXECUTABLE")
      get_target_property(where ${t} RUNTIME_OUTPUT_DIRECTORY)
    elseif(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
      get_target_property(where ${t} LIBRARY_OUTPUT_DIRECTORY)
    else()
      continue()
    endif()
    if(where STREQUAL "${OST_BIN_DIR}")
      list(APPEND found ${t})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    ost_runnable_targets(more ${sub})
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The runnable tree's pieces, given as targets: each is installed under lib/ostrel, and the target
# ost_test_tree keeps bin/ to them (a file that no target makes there any more, such as a piece
# moved to the test tree, is removed) and links each into the test tree (cmake/testtree.cmake).
function(ost_runnable_tree)
  set(names "")
  foreach(t ${ARGN})
    string(APPEND names "$<TARGET_FILE_NAME:${t}>\n")
  endforeach()
  set(list_file ${CMAKE_BINARY_DIR}/runnable-files.txt)
  file(GENERATE OUTPUT ${list_file} CONTENT "${names}")
  add_custom_target(ost_test_tree ALL
    COMMAND ${CMAKE_COMMAND} -DBIN=${OST_BIN_DIR} -DTESTBIN=${OST_TEST_BIN_DIR} -DFILES=${list_file}
            -P ${CMAKE_SOURCE_DIR}/cmake/testtree.cmake
    COMMENT "Keeping bin/ to the runnable pieces and linking them into testbin/"
    VERBATIM)
  add_dependencies(ost_test_tree ${ARGN})
  # Built with the search path they are installed with, $ORIGIN alone: the one CMake gives a build
  # tree also names the build folder and ends in an empty entry (the current directory), and the
  # loader tried each of those for every system library at every start.
  set_target_properties(${ARGN} PROPERTIES BUILD_WITH_INSTALL_RPATH ON)
  install(TARGETS ${ARGN} RUNTIME DESTINATION lib/ostrel LIBRARY DESTINATION lib/ostrel)
endfunction()
