# Test pictures for afx_image_test, drawn at build time by tools/pngwrite.py and compiled into the
# test program as "PNG" resources (tests/image_test.rc names them by file name).
if(NOT TARGET afx_image_test)
  return()
endif()

set(_afx_image_dir ${CMAKE_CURRENT_BINARY_DIR}/test_images)
file(MAKE_DIRECTORY ${_afx_image_dir})
set(_afx_images)
foreach(kind IN ITEMS alpha-test rgb-test pixels-test panel-rgb broken)
  add_custom_command(
    OUTPUT ${_afx_image_dir}/${kind}.png
    COMMAND python3 ${CMAKE_SOURCE_DIR}/tools/pngwrite.py ${kind} ${_afx_image_dir}/${kind}.png
    DEPENDS ${CMAKE_SOURCE_DIR}/tools/pngwrite.py
    COMMENT "Drawing test picture ${kind}.png")
  list(APPEND _afx_images ${_afx_image_dir}/${kind}.png)
endforeach()
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/tests/image_test.rc PROPERTIES OBJECT_DEPENDS "${_afx_images}")
target_include_directories(afx_image_test PRIVATE ${_afx_image_dir})

# The frame icon of afx_app_test (tests/app_test.rc).
if(TARGET afx_app_test)
  add_custom_command(
    OUTPUT ${_afx_image_dir}/frame-icon.ico
    COMMAND python3 ${CMAKE_SOURCE_DIR}/tools/pngwrite.py frame-icon ${_afx_image_dir}/frame-icon.ico
    DEPENDS ${CMAKE_SOURCE_DIR}/tools/pngwrite.py
    COMMENT "Drawing test icon frame-icon.ico")
  set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/tests/app_test.rc PROPERTIES OBJECT_DEPENDS
                              ${_afx_image_dir}/frame-icon.ico)
  target_include_directories(afx_app_test PRIVATE ${_afx_image_dir})
endif()
