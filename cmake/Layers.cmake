find_package(Threads REQUIRED)

# One static library per layer, its sources found by folder so that adding a file needs no edit here.
# The model layers (platform, foundation, finance) may use Qt Core and Gui only; Widgets starts at document.
function(corvalen_layer name)
  cmake_parse_arguments(LAYER "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${name}/*.cpp ${CMAKE_SOURCE_DIR}/${name}/*.h)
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
  cmake_parse_arguments(TESTS "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${name}/*.cpp ${CMAKE_SOURCE_DIR}/tests/${name}/*.h)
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
