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
  set(environment
    QT_QPA_PLATFORM=offscreen
    VANTIRO_TEST_SANDBOX=${sandbox}
    XDG_CONFIG_HOME=${sandbox}/config
    XDG_CACHE_HOME=${sandbox}/cache
    VANTIRO_TEMP_ROOT=${sandbox}/temp
    VANTIRO_REGISTRY_FILE=${sandbox}/registry.ini
    VANTIRO_COMPONENT_REGISTRY=${sandbox}/components.ini
    VANTIRO_SOURCE_DIR=${CMAKE_SOURCE_DIR}
    VANTIRO_BIN_DIR=${CMAKE_BINARY_DIR}/bin)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      LABELS "${labels}"
      TIMEOUT ${T_TIMEOUT}
  )
  # The environment goes on through a script run after discovery: a list
  # given to gtest_discover_tests' PROPERTIES is split into separate words,
  # which dropped every variable but the first.
  set(env_script ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
  file(WRITE ${env_script}
    "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT \"${environment}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${env_script})
endfunction()
