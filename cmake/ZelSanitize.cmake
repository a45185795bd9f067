# Sanitizers apply to every target of the build, JUCE's module code included,
# so that a use after free inside a JUCE callback into our code is caught too.
if(ZEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# The libFuzzer build: every target carries the fuzzer's coverage
# instrumentation; only the fuzz targets link its driver (tests/fuzz).
if(ZEL_FUZZ)
  if(NOT ZEL_SANITIZE OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ZEL_FUZZ needs clang (CC=clang CXX=clang++) and ZEL_SANITIZE=ON")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
