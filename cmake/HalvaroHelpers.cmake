# Sources are collected by folder; a file's name decides its instruction-set flags:
# *_sse41.cpp (and *_sse.cpp) get -msse4.1, *_avx2.cpp get -mavx2, *_avx512.cpp AVX-512 F, BW
# and VBMI.
# Never -mfma or -march=native: results must not depend on the machine that built them.
function(halvaro_collect_sources out_var)
  set(result)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      "${dir}/*.cpp" "${dir}/*.c" "${dir}/*.h" "${dir}/*.hpp")
    list(APPEND result ${found})
  endforeach()
  set(${out_var} ${result} PARENT_SCOPE)
endfunction()

function(halvaro_simd_flags)
  foreach(src IN LISTS ARGN)
    if(src MATCHES "_sse41\\.cpp$" OR src MATCHES "_sse\\.cpp$")
      set_source_files_properties(${src} PROPERTIES COMPILE_OPTIONS "-msse4.1")
    elseif(src MATCHES "_avx2\\.cpp$")
      set_source_files_properties(${src} PROPERTIES COMPILE_OPTIONS "-mavx2")
    elseif(src MATCHES "_avx512\\.cpp$")
      set_source_files_properties(${src} PROPERTIES COMPILE_OPTIONS "-mavx512f;-mavx512bw;-mavx512vbmi")
    endif()
  endforeach()
endfunction()

# Tests: one executable per folder of tests/ that holds .cpp files, named after its path.
set(HALVARO_TEST_ENV_ROOT "${CMAKE_BINARY_DIR}/test-env")
function(halvaro_add_test_dir dir)
  file(GLOB srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  if(NOT srcs)
    return()
  endif()
  file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}/tests" "${dir}")
  string(REPLACE "/" "_" name "test_${rel}")
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARGN} halvaro_test_support GTest::gtest GTest::gmock)
  set(home "${HALVARO_TEST_ENV_ROOT}/${name}/home")
  set(xdg "${HALVARO_TEST_ENV_ROOT}/${name}/xdg")
  file(MAKE_DIRECTORY "${home}" "${xdg}")
  file(CHMOD "${xdg}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
  set_tests_properties(${name} PROPERTIES
    TIMEOUT 900
    ENVIRONMENT "${HALVARO_SANITIZER_ENV}QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${xdg};HOME=${home};HALVARO_SOURCE_DIR=${PROJECT_SOURCE_DIR};HALVARO_TEST_TMP=${HALVARO_TEST_ENV_ROOT}/${name}")
endfunction()
