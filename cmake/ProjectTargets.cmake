# project_library(<name> [DEPS <targets>...] [PRIVATE_DEPS <targets>...])
# A static library of every .cc file in the calling folder (not its subfolders).
# DEPS are the libraries its public headers include; PRIVATE_DEPS those only
# its sources use (still linked into whatever links it, not visible to it).
# A folder without sources yet gives an interface library, so that dependants link.
# Files named *_win32.cc are built only for Windows, *_posix.cc only for the others.
function(project_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cc)
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "_posix\\.cc$")
  else()
    list(FILTER sources EXCLUDE REGEX "_win32\\.cc$")
  endif()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SRC_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SRC_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} ${ARG_PRIVATE_DEPS})
  endif()
endfunction()

# project_tests(<name> DEPS <targets>... [LABELS <labels>...])
# One GoogleTest program <name>_tests from every *_test.cc in tests/<name>/,
# linked with the shared test doubles (test_support); its cases carry the
# ctest labels given.
function(project_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS;LABELS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cc)
  # Test files that hold only Linux cases (LINUX_ONLY_TESTS, "<name>/<file>")
  # are left out of the Windows build.
  if(WIN32)
    foreach(linux_only ${LINUX_ONLY_TESTS})
      list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${linux_only})
    endforeach()
  endif()
  if(NOT sources)
    return()
  endif()
  add_executable(${name}_tests ${sources})
  target_include_directories(${name}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name}_tests PRIVATE ${ARG_DEPS} test_support GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name}_tests
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS "${ARG_LABELS}")
endfunction()
