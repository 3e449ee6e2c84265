# Warnings, sanitizers and the helpers shared by every folder.

if(MSVC)
  add_compile_options(/W4)
else()
  add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor)
endif()

# TAMSEL_SANITIZE: a comma-separated list for -fsanitize (address,undefined or thread).
# GCC's "undefined" leaves out float-cast-overflow: name it as well.
set(TAMSEL_SANITIZE "" CACHE STRING "Sanitizers to build with")
if(TAMSEL_SANITIZE)
  add_compile_options(-fsanitize=${TAMSEL_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${TAMSEL_SANITIZE})
endif()

# TAMSEL_FUZZ: the libFuzzer targets of fuzz/ (clang only). Everything is
# built with coverage for the fuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, float-cast-overflow included.
option(TAMSEL_FUZZ "Build the libFuzzer targets (configure with CC=clang CXX=clang++)" OFF)
if(TAMSEL_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined,float-cast-overflow
                      -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Every test ends within this many seconds, or fails: sized for the Windows
# build's tests under Wine on two busy cores, where the slowest take seconds.
set(TAMSEL_TEST_TIMEOUT 300 CACHE STRING "Seconds after which a test fails as hung")

# tamsel_test_properties(TEST... [BUILD_MACHINE] [RESOURCE_LOCK lock...])
# The properties every test has (the time-out, and under Wine the prefix,
# unless the test runs on the BUILD_MACHINE), and the locks of tests that
# must not run at the same time.
function(tamsel_test_properties)
  cmake_parse_arguments(ARG "BUILD_MACHINE" "" "RESOURCE_LOCK" ${ARGN})
  set_tests_properties(${ARG_UNPARSED_ARGUMENTS} PROPERTIES TIMEOUT ${TAMSEL_TEST_TIMEOUT})
  if(ARG_RESOURCE_LOCK)
    set_tests_properties(${ARG_UNPARSED_ARGUMENTS} PROPERTIES RESOURCE_LOCK "${ARG_RESOURCE_LOCK}")
  endif()
  if(COMMAND tamsel_run_under_wine AND NOT ARG_BUILD_MACHINE)
    tamsel_run_under_wine(${ARG_UNPARSED_ARGUMENTS})
  endif()
endfunction()

# tamsel_add_test(NAME SOURCES src... [LIBS lib...] [RESOURCE_LOCK lock...])
# A GoogleTest program in <build>/bin, registered with CTest. Tests that
# listen on loopback ports take RESOURCE_LOCK loopback_ports.
function(tamsel_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;RESOURCE_LOCK" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  add_test(NAME ${name} COMMAND ${name})
  tamsel_test_properties(${name} RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
endfunction()

# tamsel_platform_sources(TARGET STEM... [WIN32_LIBS lib...] [POSIX_LIBS lib...])
# Adds each STEM_win.cpp or STEM_posix.cpp of the calling folder to TARGET
# (shell -> shell_win.cpp on Windows, shell_posix.cpp elsewhere), with the
# system libraries those implementations need (linked PUBLIC). Every
# platform-specific source of the project is chosen here.
function(tamsel_platform_sources target)
  cmake_parse_arguments(ARG "" "" "WIN32_LIBS;POSIX_LIBS" ${ARGN})
  if(NOT ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tamsel_platform_sources(${target}): name the file stems")
  endif()
  if(WIN32)
    set(suffix _win.cpp)
    set(libs ${ARG_WIN32_LIBS})
  else()
    set(suffix _posix.cpp)
    set(libs ${ARG_POSIX_LIBS})
  endif()
  foreach(stem IN LISTS ARG_UNPARSED_ARGUMENTS)
    target_sources(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/${stem}${suffix})
  endforeach()
  if(libs)
    target_link_libraries(${target} PUBLIC ${libs})
  endif()
endfunction()
