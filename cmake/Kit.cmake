# vantiro_add_kit(<kit> [SOURCES ...] [LINK ...] [PRIVATE_LINK ...] [TESTS ...] [TEST_LIBS ...])
#
# One outside kit's folder, laid out as every kit is:
#   include/vantiro/<kit>/  its interface, in the names the system uses
#   src/                    the interface's code (and the real back end where it lives beside it)
#   fake/                   the scripted fake the form tests drive: *.cpp and include/vantiro/<kit>/*.h
#   tests/                  its unit tests, *_test.cpp
# makes the library vantiro_<kit> (SOURCES, or everything in src/; LINK public,
# PRIVATE_LINK private), the library vantiro_<kit>_fake, linked by tests only,
# and the test program <kit>_tests (TESTS, or tests/*_test.cpp) linked to both
# and to TEST_LIBS.
function(vantiro_add_kit kit)
  cmake_parse_arguments(K "" "" "SOURCES;LINK;PRIVATE_LINK;TESTS;TEST_LIBS" ${ARGN})
  if(NOT K_SOURCES)
    file(GLOB K_SOURCES CONFIGURE_DEPENDS src/*.cpp src/*.h)
  endif()
  file(GLOB headers CONFIGURE_DEPENDS include/vantiro/${kit}/*.h)
  add_library(vantiro_${kit} STATIC ${K_SOURCES} ${headers})
  set_target_properties(vantiro_${kit} PROPERTIES AUTOMOC ON)
  target_include_directories(vantiro_${kit} PUBLIC include)
  target_link_libraries(vantiro_${kit} PUBLIC ${K_LINK} PRIVATE ${K_PRIVATE_LINK})
  vantiro_warnings(vantiro_${kit})

  file(GLOB fake_sources CONFIGURE_DEPENDS fake/*.cpp fake/include/vantiro/${kit}/*.h)
  add_library(vantiro_${kit}_fake STATIC ${fake_sources})
  set_target_properties(vantiro_${kit}_fake PROPERTIES AUTOMOC ON)
  target_include_directories(vantiro_${kit}_fake PUBLIC fake/include)
  target_link_libraries(vantiro_${kit}_fake PUBLIC vantiro_${kit})
  vantiro_warnings(vantiro_${kit}_fake)

  if(NOT K_TESTS)
    file(GLOB K_TESTS CONFIGURE_DEPENDS tests/*_test.cpp)
  endif()
  vantiro_add_test(${kit}_tests
    SOURCES ${K_TESTS}
    LIBS vantiro_${kit} vantiro_${kit}_fake ${K_TEST_LIBS})
endfunction()

# vantiro_add_kit_back_end(<kit> <back end> [LINK ...] [TEST_LIBS ...] [LABELS ...])
#
# A kit's real back end kept in a folder of its own beside src/ (<back end>/*.cpp,
# <back end>/include/vantiro/<kit>/*.h), because it needs libraries the interface
# does not: the library vantiro_<kit>_<back end> (LINK private), and, when
# <back end>/tests holds any *_test.cpp, the test program <kit>_<back end>_tests
# linked to it and TEST_LIBS, carrying LABELS.
function(vantiro_add_kit_back_end kit back_end)
  cmake_parse_arguments(B "" "" "LINK;TEST_LIBS;LABELS" ${ARGN})
  set(target vantiro_${kit}_${back_end})
  file(GLOB sources CONFIGURE_DEPENDS ${back_end}/*.cpp ${back_end}/include/vantiro/${kit}/*.h)
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${back_end}/include)
  target_link_libraries(${target} PUBLIC vantiro_${kit} PRIVATE ${B_LINK})
  vantiro_warnings(${target})

  file(GLOB tests CONFIGURE_DEPENDS ${back_end}/tests/*_test.cpp)
  if(tests)
    vantiro_add_test(${kit}_${back_end}_tests
      SOURCES ${tests}
      LIBS ${target} ${B_TEST_LIBS}
      LABELS ${B_LABELS})
  endif()
endfunction()
