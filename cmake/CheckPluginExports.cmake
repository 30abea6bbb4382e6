cmake_minimum_required(VERSION 3.25)
# Fails when a built plug-in DLL does not export the seventeen entry points by their plain names
# (a "@n" or "_" decoration, a missing one). Run after linking:
#   cmake -DOBJDUMP=... -DDLL=... -P CheckPluginExports.cmake
execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE _out RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "objdump -p ${DLL} failed")
endif()
string(REGEX MATCHALL "\\[ *[0-9]+\\] [^\n]+" _rows "${_out}")
set(_names)
foreach(r IN LISTS _rows)
  string(REGEX REPLACE "^\\[ *[0-9]+\\] +" "" n "${r}")
  string(STRIP "${n}" n)
  list(APPEND _names "${n}")
endforeach()
foreach(f IN ITEMS sysPlugin sysSetMachineControllorInstance sysCreatDlg sysGetSYSInstance sysDestroyDlg
               sysCreatSubSysPanel sysGetSubSysPanelInstance sysDestroySubSysPanel sysDllPreTranslateMessage
               sysSetCoolantCallBack sysPC2VMC sysVMC2PC sysGetChildRect sysCheckIfFileOpened sysImportCnc
               sysExprotCnc sysSetFont)
  if(NOT f IN_LIST _names)
    message(FATAL_ERROR "${DLL} does not export ${f} by that plain name (exports: ${_names})")
  endif()
endforeach()
