# Moves the debug information of one shipped module out of the program folder (see Lathe.cmake).
#   cmake -DOBJCOPY=... -DFILE=module -DSTAGE=program-folder -DDEBUG_DIR=folder -P SplitDebug.cmake
# A module outside the program folder (a test program) keeps its debug information.
file(RELATIVE_PATH rel "${STAGE}" "${FILE}")
if(rel MATCHES "^\\.\\./" OR IS_ABSOLUTE "${rel}")
  return()
endif()
set(dbg "${DEBUG_DIR}/${rel}.debug")
get_filename_component(dir "${dbg}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
# Only a module that still has its debug sections: running twice must not empty the .debug file.
execute_process(COMMAND ${OBJCOPY} --dump-section .debug_info=${dbg}.probe "${FILE}"
                RESULT_VARIABLE has_debug OUTPUT_QUIET ERROR_QUIET)
file(REMOVE "${dbg}.probe")
if(NOT has_debug EQUAL 0)
  return()
endif()
execute_process(COMMAND ${OBJCOPY} --only-keep-debug "${FILE}" "${dbg}" RESULT_VARIABLE r)
if(NOT r EQUAL 0)
  message(FATAL_ERROR "objcopy --only-keep-debug failed for ${FILE}")
endif()
execute_process(COMMAND ${OBJCOPY} --strip-all "--add-gnu-debuglink=${dbg}" "${FILE}" RESULT_VARIABLE r)
if(NOT r EQUAL 0)
  message(FATAL_ERROR "objcopy --strip-all failed for ${FILE}")
endif()
