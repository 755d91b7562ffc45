# Compiler warnings and sanitizer switches shared by every target.
#
#   QV_SANITIZE = "" | "address,undefined" | "thread"
#   QV_FUZZ     = ON builds libFuzzer targets; libraries get fuzzer-no-link coverage.

set(QV_SANITIZE "" CACHE STRING "Sanitizers for every target (address,undefined | thread)")

add_compile_options(-Wall -Wextra -Wno-unused-parameter)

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
