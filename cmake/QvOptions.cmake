# Compiler warnings and sanitizer switches shared by every target.
#
#   QV_SANITIZE = "" | "address,undefined" | "thread"
#   QV_FUZZ     = ON builds libFuzzer targets; libraries get fuzzer-no-link coverage.

set(QV_SANITIZE "" CACHE STRING "Sanitizers for every target (address,undefined | thread)")

option(QV_WERROR "Treat compiler warnings as errors (every preset CI builds sets it)" OFF)

add_compile_options(-Wall -Wextra -Wno-unused-parameter)
if(QV_WERROR)
  add_compile_options(-Werror)
endif()
# GCC 12 raises false -Wrestrict alarms inside libstdc++'s own string copies when a
# std::string is assigned or prefixed with a literal (GCC bug 105329, fixed in 13).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options(-Wno-restrict)
endif()

if(QV_SANITIZE)
  add_compile_options(-fsanitize=${QV_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${QV_SANITIZE})
endif()

if(QV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QV_FUZZ needs clang (use the 'fuzz' preset)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

find_package(Threads REQUIRED)
