# Compiler settings shared by every target of the project.
add_library(krv_options INTERFACE)
target_include_directories(krv_options INTERFACE ${CMAKE_SOURCE_DIR})
target_compile_options(krv_options INTERFACE
  -Wall -Wextra -Wno-unused-parameter
  $<$<CXX_COMPILER_ID:GNU>:-Wno-class-memaccess>)

if(KRV_SANITIZE)
  set(KRV_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_compile_options(krv_options INTERFACE ${KRV_SANITIZE_FLAGS})
  target_link_options(krv_options INTERFACE -fsanitize=address,undefined)
endif()

if(KRV_TSAN)
  if(KRV_SANITIZE)
    message(FATAL_ERROR "KRV_TSAN and KRV_SANITIZE cannot be combined")
  endif()
  target_compile_options(krv_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(krv_options INTERFACE -fsanitize=thread)
endif()

if(KRV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KRV_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  # The libraries get coverage instrumentation; only fuzz executables link the fuzzer's main.
  target_compile_options(krv_options INTERFACE -fsanitize=fuzzer-no-link)
endif()
