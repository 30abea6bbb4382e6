// The program's two roads into config.ini, as readers for HostConfig: the text values through the
// controller core, and the Windows profile functions on the file in the program folder. Every
// value the host reads goes through one of HostConfig's readers, so its tests test what runs.
#pragma once
#include "HostConfig.h"

// conSysReadConfig ("\config.ini", section, key, buffer, capacity).
hostcfg::Reader CoreConfigReader(int capacity = 128);
// GetPrivateProfileStringW on <progPath>\config.ini, default "", 260 characters.
hostcfg::Reader ProfileConfigReader(const wchar_t* progPath);
