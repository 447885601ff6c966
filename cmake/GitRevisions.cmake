# Records the source revision of the application, the toolkit and its foundation when the build
# is configured: seven characters each, "0000000" without git or outside a checkout. The
# configure step reruns when a commit moves HEAD, so the revisions follow the checkout.
function(halvaro_git_revisions header)
  set(application "0000000")
  set(toolkit "0000000")
  set(infrastructure "0000000")
  find_package(Git QUIET)
  if(GIT_FOUND)
    # Sources unpacked inside some other checkout must not take that checkout's revisions.
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --show-toplevel
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} RESULT_VARIABLE failed
      OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    set(head "")
    if(NOT failed)
      file(REAL_PATH "${top}" top)
      file(REAL_PATH "${PROJECT_SOURCE_DIR}" source)
      if(top STREQUAL source)
        execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse HEAD
          WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} RESULT_VARIABLE failed
          OUTPUT_VARIABLE head OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      endif()
    endif()
    if(NOT failed AND head MATCHES "^[0-9a-f]+$")
      string(SUBSTRING "${head}" 0 7 application)
      foreach(part toolkit:ks_toolkit/ infrastructure:ks_toolkit/ks/foundation/)
        string(REPLACE ":" ";" part "${part}")
        list(GET part 0 name)
        list(GET part 1 folder)
        execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%H -- ${folder}
          WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} RESULT_VARIABLE failed
          OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        if(NOT failed AND commit MATCHES "^[0-9a-f]+$")
          string(SUBSTRING "${commit}" 0 7 ${name})
        endif()
      endforeach()
      # The files a commit moves: HEAD, the branch it points to, and the packed references.
      set(watched)
      execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --symbolic-full-name HEAD
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE branch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      foreach(ref HEAD packed-refs ${branch})
        execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --path-format=absolute --git-path ${ref}
          WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
          OUTPUT_VARIABLE ref_file OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        if(ref_file AND EXISTS "${ref_file}")
          list(APPEND watched "${ref_file}")
        endif()
      endforeach()
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${watched})
    endif()
  endif()
  set(HALVARO_REVISION_APPLICATION "${application}")
  set(HALVARO_REVISION_KS_TOOLKIT "${toolkit}")
  set(HALVARO_REVISION_KS_INFRASTRUCTURE "${infrastructure}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/git_revisions.h.in ${header} @ONLY)
endfunction()
