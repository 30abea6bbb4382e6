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
bool FileExists(const std::wstring& path);
bool RemoveFile(const std::wstring& path);
bool RenameFile(const std::wstring& from, const std::wstring& to);  // replaces the target
bool MakeDirs(const std::wstring& folder);
std::vector<std::wstring> ListFiles(const std::wstring& folder);    // plain file names

// Tests: the next `count` atomic writes fail after half the temporary file was written.
void FailNextWrites(int count);

}  // namespace con
