# Sanitizers apply to every target of the build, JUCE's module code included,
# so that a use after free inside a JUCE callback into our code is caught too.
if(ZEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # clang links its sanitizer runtime statically into executables only, and
  # the plug-in modules are linked with --no-undefined: every binary of such
  # a build uses the runtime's shared library instead. (clang's "undefined"
  # also checks calls through a function pointer of another type, which
  # GCC's cannot.)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND NOT ZEL_FUZZ)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-runtime-dir
                    OUTPUT_VARIABLE _zel_clang_runtime_dir OUTPUT_STRIP_TRAILING_WHITESPACE)
    add_link_options(-shared-libsan "-Wl,-rpath,${_zel_clang_runtime_dir}")
  endif()
endif()

# The libFuzzer build: every target carries the fuzzer's coverage
# instrumentation; only the fuzz targets link its driver (tests/fuzz).
if(ZEL_FUZZ)
  if(NOT ZEL_SANITIZE OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ZEL_FUZZ needs clang (CC=clang CXX=clang++) and ZEL_SANITIZE=ON")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
