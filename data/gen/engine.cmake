# 3-D models, sounds, icons, pictures and particle textures, generated at build time.
set(_engine_models
  ${LATHE_STAGE_DIR}/models/lathe_flat.x
  ${LATHE_STAGE_DIR}/models/lathe_slant.x
  ${LATHE_STAGE_DIR}/models/mill.x
  ${LATHE_STAGE_DIR}/models/qvz.x
  ${LATHE_STAGE_DIR}/models/screw.x
  ${LATHE_STAGE_DIR}/res/clamp_3jaw.x
  ${LATHE_STAGE_DIR}/res/clamp_4jaw.x
  ${LATHE_STAGE_DIR}/res/vise.x)
add_custom_command(OUTPUT ${_engine_models}
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/gen/models.py ${LATHE_STAGE_DIR}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/gen/models.py
  COMMENT "Generating the machine models"
  VERBATIM)

set(_engine_assets
  ${LATHE_STAGE_DIR}/wav/ms.wav
  ${LATHE_STAGE_DIR}/wav/door.wav
  ${LATHE_STAGE_DIR}/wav/turret.wav
  ${LATHE_STAGE_DIR}/wav/jog.wav
  ${LATHE_STAGE_DIR}/wav/machining.wav
  ${LATHE_STAGE_DIR}/icon/machining.ico
  ${LATHE_STAGE_DIR}/icon/logo.bmp
  ${LATHE_STAGE_DIR}/media/pic/mice.bmp
  ${LATHE_STAGE_DIR}/coolant/bolt.dds
  ${LATHE_STAGE_DIR}/coolant/chips.dds)
add_custom_command(OUTPUT ${_engine_assets}
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/gen/assets.py ${LATHE_STAGE_DIR}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/gen/assets.py
  COMMENT "Generating sounds, icons, pictures and particle textures"
  VERBATIM)

list(APPEND LATHE_GENERATED_DATA ${_engine_models} ${_engine_assets})
