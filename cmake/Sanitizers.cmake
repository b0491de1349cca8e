# AddressSanitizer and UndefinedBehaviorSanitizer on every target of ours (BRINDLOW_SANITIZE=ON).
# The runtime is the shared one. The web process extension is instrumented too, and it runs inside
# the engine's web process, an executable of the engine's that has no runtime of its own: it gets
# the one every instrumented module of the process shares only by preloading it (the e2e harness
# does, see tests/e2e/harness/sanitizers.py), and a process has one runtime. Executables find it
# through their run path. GCC links its runtimes shared by default.
if(BRINDLOW_SANITIZE)
  set(_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all)
  add_compile_options(${_sanitizers} -fno-omit-frame-pointer -g)
  add_link_options(${_sanitizers})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    execute_process(
      COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.asan-${CMAKE_SYSTEM_PROCESSOR}.so
      OUTPUT_VARIABLE _asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${_asan_runtime}" OR NOT EXISTS "${_asan_runtime}")
      message(FATAL_ERROR "BRINDLOW_SANITIZE: clang's shared AddressSanitizer runtime is missing "
                          "(Debian: libclang-rt-14-dev)")
    endif()
    get_filename_component(_asan_runtime_dir "${_asan_runtime}" DIRECTORY)
    add_link_options(-shared-libsan -Wl,-rpath,${_asan_runtime_dir})
  endif()
endif()
