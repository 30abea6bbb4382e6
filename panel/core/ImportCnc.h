// Bodies of sysImportCnc and sysExprotCnc (a plug-in with its own import replaces this pair).
#pragma once

// The file's program text goes into the panel's program editor and becomes the current program;
// a stored program of the current name is replaced only when the user says so. Refused with a
// message while the core holds a run, as the export is.
void ImportCncFile(const wchar_t* fullPath, const wchar_t* fileName);
// Writes the current program to the file; 0 (nothing written) for a missing or too long path, or
// while the core holds a run.
int ExportCncFile(const wchar_t* fullTargetPath);
