# Helpers that keep each folder's CMakeLists.txt short.

# qv_library(NAME SOURCES... [DEPS libs...])
#   A static library whose public include root is the repository root, so that
#   every header is included by its path: #include "package/ReadVoz.h".
function(qv_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT A_SOURCES)
    # A folder with no code yet: headers only.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${A_DEPS} Threads::Threads)
    return()
  endif()
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS} Threads::Threads)
endfunction()

# qv_test(NAME SOURCES... [DEPS libs...])
#   One GoogleTest binary; each test case is registered with CTest when ctest runs
#   and carries the binary's name as a label (ctest -L NAME runs one binary's cases).
function(qv_test name)
  if(NOT QV_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  find_package(GTest REQUIRED)
  include(GoogleTest)
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    QV_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QV_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${name}
               ENVIRONMENT "QV_SOURCE_DIR=${PROJECT_SOURCE_DIR};QV_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()

# qv_fuzzer(NAME SOURCE [DEPS libs...] [CORPUS dir])
#   A libFuzzer target, built only with -DQV_FUZZ=ON (the 'fuzz' preset). Its corpus lives
#   in the repository, in corpus/NAME beside the target's source (or CORPUS): a few dozen
#   small inputs, every one that ever found a fault among them. The CTest test fuzz.NAME
#   (label fuzz) runs the target once over every file of it (-runs=0): a crash, a
#   sanitizer report, a leak or an input slower than 30 s fails it.
function(qv_fuzzer name source)
  if(NOT QV_FUZZ)
    return()
  endif()
  cmake_parse_arguments(A "" "CORPUS" "DEPS" ${ARGN})
  add_executable(${name} ${source})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  qv_fuzz_corpus_test(${name} ${A_CORPUS})
endfunction()

# qv_fuzz_corpus_test(NAME [dir])
#   The corpus replay of an existing fuzz target (qv_fuzzer calls it).
function(qv_fuzz_corpus_test name)
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
  if(ARGC GREATER 1)
    set(corpus ${ARGV1})
  endif()
  if(NOT IS_DIRECTORY ${corpus})
    add_test(NAME fuzz.${name} COMMAND ${CMAKE_COMMAND} -E echo "fuzz target ${name} has no corpus at ${corpus}")
    set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz WILL_FAIL TRUE)
    return()
  endif()
  # Crash files go to the build tree, never into the corpus being read.
  add_test(NAME fuzz.${name}
    COMMAND ${name} -runs=0 -timeout=30 -rss_limit_mb=2048
            -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/${name}- ${corpus})
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 300)
endfunction()

# qv_add_children()
#   add_subdirectory() for every child folder that has a CMakeLists.txt, so that
#   folders such as tests/ and tools/ need no shared list that everyone edits.
macro(qv_add_children)
  file(GLOB _qv_children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _qv_children)
  foreach(_qv_child IN LISTS _qv_children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_qv_child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_qv_child}/CMakeLists.txt)
      add_subdirectory(${_qv_child})
    endif()
  endforeach()
endmacro()
