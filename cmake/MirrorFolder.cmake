# Mirrors a folder as a copy: every entry of STAGE but SKIP appears in MIRROR, copied (a file whose
# time differs from the staged one is copied again, so what a test changed is undone by the next
# build). Copies, not links: a program run in MIRROR then writes its config.ini and programs there,
# never into the staged folder that other tests read at the same time.
#   cmake -DSTAGE=dir -DMIRROR=dir [-DSKIP=name] -P MirrorFolder.cmake
file(MAKE_DIRECTORY "${MIRROR}")
file(GLOB _entries RELATIVE "${STAGE}" "${STAGE}/*")
foreach(e IN LISTS _entries)
  if(e STREQUAL SKIP)
    continue()
  endif()
  # A link left by an older build of this folder would lead the copy into the staged folder.
  if(IS_SYMLINK "${MIRROR}/${e}")
    file(REMOVE "${MIRROR}/${e}")
  endif()
  file(COPY "${STAGE}/${e}" DESTINATION "${MIRROR}")
endforeach()
