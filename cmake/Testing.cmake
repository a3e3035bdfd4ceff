include(GoogleTest)

# vantiro_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [TIMEOUT s])
# One GoogleTest executable; each test case is its own CTest test. GUI tests run
# headless, and every test gets private temp, settings and registry locations so
# a run never touches the user's own files.
function(vantiro_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  vantiro_warnings(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set(sandbox ${CMAKE_BINARY_DIR}/test-sandbox/${name})
  set(labels unit)
  if(T_LABELS)
    set(labels ${T_LABELS})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    TEST_LIST ${name}_TESTS
    PROPERTIES
      LABELS "${labels}"
      TIMEOUT ${T_TIMEOUT}
  )
  # A list-valued property passed through PROPERTIES above is split into
  # separate words on its way into the generated test file, so the
  # environment is set by a script CTest reads after the discovered tests.
  # Each test case gets its own sandbox, since CTest runs them in parallel.
  set(environment_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
  file(CONFIGURE OUTPUT ${environment_file} @ONLY CONTENT [=[
set(index 0)
foreach(test IN LISTS @name@_TESTS)
  math(EXPR index "${index} + 1")
  set(box "@sandbox@/${index}")
  set_tests_properties("${test}" PROPERTIES ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;VANTIRO_TEST_SANDBOX=${box};XDG_CONFIG_HOME=${box}/config;XDG_CACHE_HOME=${box}/cache;VANTIRO_TEMP_ROOT=${box}/temp;VANTIRO_REGISTRY_FILE=${box}/registry.ini;VANTIRO_COMPONENT_REGISTRY=${box}/components.ini;VANTIRO_SOURCE_DIR=@CMAKE_SOURCE_DIR@;VANTIRO_BIN_DIR=@CMAKE_BINARY_DIR@/bin")
endforeach()
]=])
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${environment_file})
endfunction()
