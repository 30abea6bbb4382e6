# The tool magazine's pictures: cutting-direction faces, type icons and insert pictures.
set(_tool_pictures ${LATHE_STAGE_DIR}/media/tools/ctl.bmp ${LATHE_STAGE_DIR}/media/tools/type0.bmp
                   ${LATHE_STAGE_DIR}/media/tools/insert_big/55.bmp)
add_custom_command(OUTPUT ${_tool_pictures}
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/gen/tools.py ${LATHE_STAGE_DIR}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/gen/tools.py ${CMAKE_CURRENT_SOURCE_DIR}/gen/assets.py
  COMMENT "Drawing the tool magazine's pictures"
  VERBATIM)
list(APPEND LATHE_GENERATED_DATA ${_tool_pictures})
