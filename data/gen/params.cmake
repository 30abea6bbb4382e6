# The Vantor panels' parameter file, read by the parameter page.
set(_par_file ${LATHE_STAGE_DIR}/Vantor/VantorV70B/par.ofs ${LATHE_STAGE_DIR}/Vantor/VantorV70/par.ofs)
add_custom_command(OUTPUT ${_par_file}
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/gen/params.py ${LATHE_STAGE_DIR}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/gen/params.py
  COMMENT "Writing the Vantor parameter file"
  VERBATIM)
list(APPEND LATHE_GENERATED_DATA ${_par_file})
