# The libFuzzer build (QUARNEL_FUZZ=ON): clang, every library compiled for coverage with AddressSanitizer and
# UndefinedBehaviorSanitizer, and only what the fuzz targets link is built. Use a build folder of its own.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "QUARNEL_FUZZ=ON needs clang: configure with -DCMAKE_CXX_COMPILER=clang++ "
                      "(scripts/setup.sh installs it with QUARNEL_FUZZ=ON)")
endif()
# Undefined behaviour stops the run, so the fuzzer reports it as a crash with its input.
target_compile_options(quarnel_options INTERFACE
  -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
target_link_options(quarnel_options INTERFACE -fsanitize=address,undefined)

# quarnel_fuzz_target(NAME SOURCE LINKS ...): the executable fuzz-NAME with its seed corpus corpus/NAME.
function(quarnel_fuzz_target name source)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  add_executable(fuzz-${name} ${source})
  target_link_libraries(fuzz-${name} PRIVATE quarnel_options ${ARG_LINKS})
  target_link_options(fuzz-${name} PRIVATE -fsanitize=fuzzer)
endfunction()
