find_package(Threads REQUIRED)

# Folders that are layers of their own inside another layer's folder; the outer layer leaves them out.
set(CORVALEN_NESTED_LAYERS finance/plans)

# The files of a layer's folder (DIR under ROOT), without those of the layers nested in it.
function(corvalen_layer_files out root dir)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${root}/${dir}/*.cpp ${root}/${dir}/*.h)
  foreach(nested ${CORVALEN_NESTED_LAYERS})
    string(FIND "${nested}" "${dir}/" position)
    if(position EQUAL 0)
      list(FILTER files EXCLUDE REGEX "^${root}/${nested}/")
    endif()
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# One static library per layer, its sources found by folder so that adding a file needs no edit here.
# DIR names the folder when it is not the layer's name (a nested layer such as finance/plans).
# The model layers (platform, foundation, finance, plans) may use Qt Core and Gui only; Widgets
# starts at document.
function(corvalen_layer name)
  cmake_parse_arguments(LAYER "" "DIR" "DEPS" ${ARGN})
  if(NOT LAYER_DIR)
    set(LAYER_DIR ${name})
  endif()
  corvalen_layer_files(sources ${CMAKE_SOURCE_DIR} ${LAYER_DIR})
  if(NOT sources)
    set(stub ${CMAKE_BINARY_DIR}/layer_stubs/${name}.cpp)
    file(WRITE ${stub} "// layer ${name} has no sources yet\n")
    set(sources ${stub})
  endif()
  add_library(corvalen_${name} STATIC ${sources})
  target_include_directories(corvalen_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(corvalen_${name} PUBLIC ${LAYER_DEPS})
endfunction()

# One GoogleTest executable per layer, linking only that layer, so the build proves what a layer needs.
function(corvalen_layer_tests name)
  cmake_parse_arguments(TESTS "" "DIR" "DEPS" ${ARGN})
  if(NOT TESTS_DIR)
    set(TESTS_DIR ${name})
  endif()
  corvalen_layer_files(sources ${CMAKE_SOURCE_DIR}/tests ${TESTS_DIR})
  if(NOT sources)
    return()
  endif()
  add_executable(${name}_tests ${sources})
  target_link_libraries(${name}_tests PRIVATE corvalen_${name} GTest::gtest GTest::gmock ${TESTS_DEPS})
  target_include_directories(${name}_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name}_tests PRIVATE CORVALEN_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures")
  gtest_discover_tests(${name}_tests
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
