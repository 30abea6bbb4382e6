# Mirrors a folder with links: every entry of STAGE but SKIP appears in MIRROR as a link to it.
#   cmake -DSTAGE=dir -DMIRROR=dir [-DSKIP=name] -P MirrorFolder.cmake
file(MAKE_DIRECTORY "${MIRROR}")
file(GLOB _entries RELATIVE "${STAGE}" "${STAGE}/*")
foreach(e IN LISTS _entries)
  if(e STREQUAL SKIP OR EXISTS "${MIRROR}/${e}" OR IS_SYMLINK "${MIRROR}/${e}")
    continue()
  endif()
  file(CREATE_LINK "${STAGE}/${e}" "${MIRROR}/${e}" SYMBOLIC)
endforeach()
