// File access of the core. Whole-file reads and atomic replacement: a new content goes to a
// temporary file beside the target first, then replaces it in one step, so a crash or a full disk
// never leaves a half-written file.
#pragma once
#include <string>
#include <vector>

namespace con {

extern const wchar_t kPathSep;

std::wstring PathJoin(const std::wstring& folder, const std::wstring& relative);  // accepts '\' and '/'
std::wstring FileNameOf(const std::wstring& path);
std::wstring FolderOf(const std::wstring& path);

bool ReadFileBytes(const std::wstring& path, std::string& bytes, size_t limit = 64u << 20);
bool WriteFileAtomic(const std::wstring& path, const std::string& bytes);
// Appends bytes to a file (made when missing) and flushes them to the disk before it answers.
bool AppendFileDurable(const std::wstring& path, const std::string& bytes);
bool FileExists(const std::wstring& path);
long long FileSizeOf(const std::wstring& path);  // -1 when it is no file
bool RemoveFile(const std::wstring& path);
bool RenameFile(const std::wstring& from, const std::wstring& to);  // replaces the target
bool MakeDirs(const std::wstring& folder);
std::vector<std::wstring> ListFiles(const std::wstring& folder);    // plain file names

// Tests: the next `count` atomic writes or appends fail after half their bytes were written.
void FailNextWrites(int count);

}  // namespace con
