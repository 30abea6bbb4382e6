# The panel font font\lcd.ttf: DejaVu Sans Mono (Debian fonts-dejavu-core) renamed "White Rabbit".
set(_panel_font_src /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf)
if(NOT EXISTS ${_panel_font_src})
  message(FATAL_ERROR "${_panel_font_src} missing: run tools/setup.sh (fonts-dejavu-core)")
endif()
set(_panel_font ${LATHE_STAGE_DIR}/font/lcd.ttf)
add_custom_command(OUTPUT ${_panel_font}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${LATHE_STAGE_DIR}/font
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/gen/panel_font.py ${_panel_font_src} ${_panel_font}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/gen/panel_font.py ${_panel_font_src}
  COMMENT "Making the panel font"
  VERBATIM)
list(APPEND LATHE_GENERATED_DATA ${_panel_font})
