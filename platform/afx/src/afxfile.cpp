// CFile and CStdioFile on Win32 file handles.
#include "afxfile.h"

#include <algorithm>
#include <cstring>

// Wraps a Win32 file handle and adds a line-oriented text reader on top. CFile keeps the handle,
// its full path and a flag saying whether the destructor closes it; failures surface as file
// exceptions, except where Open or GetStatus return FALSE. CStdioFile reads ahead in chunks, so
// the system file pointer usually runs past the place the caller has reached. Raw reads, writes
// and seeks therefore first go through DropBuffer, which moves the pointer back. The text encoding
// is settled by the first line read and kept until the next Open.
IMPLEMENT_DYNAMIC(CFile, CObject)
IMPLEMENT_DYNAMIC(CStdioFile, CFile)

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

CFile::CFile() : m_hFile(INVALID_HANDLE_VALUE), m_bCloseOnDelete(FALSE) {}

CFile::CFile(HANDLE hFile) : m_hFile(hFile), m_bCloseOnDelete(FALSE) {}

// Delegating to CFile() puts the members in a closed state before Open looks at them. Open reports
// into the local exception, and its contents are then thrown as a new heap object.
CFile::CFile(const wchar_t* lpszFileName, UINT nOpenFlags) : CFile() {
  CFileException e;
  if (!Open(lpszFileName, nOpenFlags, &e)) AfxThrowFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

CFile::~CFile() {
  // A handle passed in by the caller is left open, since only Open sets m_bCloseOnDelete. A
  // failing close goes unreported here; call Close to learn of it.
  if (m_hFile != INVALID_HANDLE_VALUE && m_bCloseOnDelete) CloseHandle(m_hFile);
}

void CFile::ThrowLastError() const {
  // Fetched first, because later calls could overwrite the thread's last error.
  LONG err = (LONG)GetLastError();
  AfxThrowFileException(CFileException::OsErrorToException(err), err, m_strFileName);
}

BOOL CFile::Open(const wchar_t* lpszFileName, UINT nOpenFlags, CFileException* pError) {
  // Reopening closes the earlier file, and that Close can throw even though Open otherwise reports
  // failure by its return value.
  if (m_hFile != INVALID_HANDLE_VALUE) Close();
  if (!lpszFileName || !*lpszFileName) {
    if (pError) {
      pError->m_cause = CFileException::badPath;
      pError->m_lOsError = ERROR_INVALID_NAME;
      pError->m_strFileName = lpszFileName;
    }
    return FALSE;
  }
  wchar_t full[MAX_PATH * 4];
  // When the buffer is too small the result is the size needed, not a length, so both 0 and a
  // large n fall back to the name as given. The full path keeps m_strFileName meaningful if the
  // current folder changes later.
  DWORD n = GetFullPathNameW(lpszFileName, MAX_PATH * 4, full, nullptr);
  m_strFileName = (n > 0 && n < MAX_PATH * 4) ? CString(full) : CString(lpszFileName);

  DWORD access = 0;
  // The low two bits form one number, not separate flags, so they are compared as a whole.
  switch (nOpenFlags & 3) {
    case modeRead: access = GENERIC_READ; break;
    case modeWrite: access = GENERIC_WRITE; break;
    default: access = GENERIC_READ | GENERIC_WRITE; break;
  }
  DWORD share = 0;
  switch (nOpenFlags & 0x70) {
    case shareDenyWrite: share = FILE_SHARE_READ; break;
    case shareDenyRead: share = FILE_SHARE_WRITE; break;
    case shareDenyNone: share = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
    default: share = 0; break;  // compatibility and exclusive both lock the file
  }
  DWORD create = OPEN_EXISTING;
  // modeCreate alone empties an existing file; with modeNoTruncate its contents stay. Without
  // modeCreate the file must already exist and modeNoTruncate has no effect.
  if (nOpenFlags & modeCreate) create = (nOpenFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
  if (nOpenFlags & osNoBuffer) attributes |= FILE_FLAG_NO_BUFFERING;
  if (nOpenFlags & osWriteThrough) attributes |= FILE_FLAG_WRITE_THROUGH;
  if (nOpenFlags & osRandomAccess) attributes |= FILE_FLAG_RANDOM_ACCESS;
  if (nOpenFlags & osSequentialScan) attributes |= FILE_FLAG_SEQUENTIAL_SCAN;
  // Child processes can inherit the handle unless modeNoInherit is given.
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, (nOpenFlags & modeNoInherit) ? FALSE : TRUE};

  HANDLE h = CreateFileW(lpszFileName, access, share, &sa, create, attributes, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    if (pError) {
      LONG err = (LONG)GetLastError();
      pError->m_cause = CFileException::OsErrorToException(err);
      pError->m_lOsError = err;
      pError->m_strFileName = lpszFileName;
    }
    return FALSE;
  }
  m_hFile = h;
  m_bCloseOnDelete = TRUE;
  return TRUE;
}

UINT CFile::Read(void* lpBuf, UINT nCount) {
  if (nCount == 0) return 0;
  if (!lpBuf) AfxThrowInvalidArgException();
  DWORD read = 0;
  if (!ReadFile(m_hFile, lpBuf, nCount, &read, nullptr)) ThrowLastError();
  // May be less than nCount; 0 means the end of the file.
  return read;
}

void CFile::Write(const void* lpBuf, UINT nCount) {
  if (nCount == 0) return;
  if (!lpBuf) AfxThrowInvalidArgException();
  DWORD written = 0;
  if (!WriteFile(m_hFile, lpBuf, nCount, &written, nullptr)) ThrowLastError();
  // WriteFile can succeed with fewer bytes written; that is reported as a full disk so a short
  // write never passes silently.
  if (written != nCount) AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL, m_strFileName);
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom) {
  // Anything other than begin or current counts from the end.
  DWORD method = nFrom == begin ? FILE_BEGIN : nFrom == current ? FILE_CURRENT : FILE_END;
  LARGE_INTEGER off, pos;
  off.QuadPart = lOff;
  if (!SetFilePointerEx(m_hFile, off, &pos, method)) ThrowLastError();
  return (ULONGLONG)pos.QuadPart;
}

ULONGLONG CFile::GetLength() const {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(m_hFile, &size)) ThrowLastError();
  return (ULONGLONG)size.QuadPart;
}

void CFile::SetLength(ULONGLONG dwNewLen) {
  ULONGLONG keep = GetPosition();
  Seek((LONGLONG)dwNewLen, begin);
  if (!SetEndOfFile(m_hFile)) ThrowLastError();
  // SetEndOfFile cuts at the file pointer, so the pointer had to move. It goes back only if the
  // old place still exists: at 100 with a new length of 40 it stays at 40, at 10 it returns to 10.
  if (keep < dwNewLen) Seek((LONGLONG)keep, begin);
}

ULONGLONG CFile::GetPosition() const {
  LARGE_INTEGER zero, pos;
  zero.QuadPart = 0;
  if (!SetFilePointerEx(m_hFile, zero, &pos, FILE_CURRENT)) ThrowLastError();
  return (ULONGLONG)pos.QuadPart;
}

void CFile::Flush() {
  if (m_hFile != INVALID_HANDLE_VALUE && !FlushFileBuffers(m_hFile)) ThrowLastError();
}

void CFile::Close() {
  BOOL ok = TRUE;
  if (m_hFile != INVALID_HANDLE_VALUE) ok = CloseHandle(m_hFile);
  // The handle is forgotten before any throw, so the destructor can't close it twice. The name is
  // cleared only after the check because the exception carries it.
  m_hFile = INVALID_HANDLE_VALUE;
  m_bCloseOnDelete = FALSE;
  if (!ok) ThrowLastError();
  m_strFileName.Empty();
}

void CFile::Abort() {
  // Like Close, but a failure is ignored, which suits cleanup during error handling.
  if (m_hFile != INVALID_HANDLE_VALUE) CloseHandle(m_hFile);
  m_hFile = INVALID_HANDLE_VALUE;
  m_bCloseOnDelete = FALSE;
  m_strFileName.Empty();
}

CString CFile::GetFileName() const {
  // A separator that isn't found gives -1. For C:\a/b.txt the results are 2 and 4, so the name
  // starts at 5; with no separator it starts at 0.
  int slash = std::max(m_strFileName.ReverseFind(L'\\'), m_strFileName.ReverseFind(L'/'));
  return m_strFileName.Mid(slash + 1);
}

CString CFile::GetFileTitle() const {
  CString name = GetFileName();
  int dot = name.ReverseFind(L'.');
  // A dot in first place is not an extension: ".profile" stays whole, while "a.tar.gz" gives
  // "a.tar".
  return dot > 0 ? name.Left(dot) : name;
}

static BOOL StatusFromHandleInfo(const wchar_t* name, CFileStatus& s) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  // Works from the path, not from an open handle, so the file need not be open.
  if (!GetFileAttributesExW(name, GetFileExInfoStandard, &data)) return FALSE;
  s.m_ctime = data.ftCreationTime;
  s.m_atime = data.ftLastAccessTime;
  s.m_mtime = data.ftLastWriteTime;
  // Joins the two halves: high 1 and low 0 make 4294967296 bytes.
  s.m_size = ((ULONGLONG)data.nFileSizeHigh << 32) | data.nFileSizeLow;
  // Keeps the low eight attribute bits only.
  s.m_attribute = (BYTE)data.dwFileAttributes;
  DWORD n = GetFullPathNameW(name, MAX_PATH, s.m_szFullName, nullptr);
  if (n == 0 || n >= MAX_PATH) lstrcpynW(s.m_szFullName, name, MAX_PATH);
  return TRUE;
}

BOOL CFile::GetStatus(CFileStatus& rStatus) const {
  if (m_strFileName.IsEmpty()) return FALSE;
  return StatusFromHandleInfo(m_strFileName, rStatus);
}

BOOL CFile::GetStatus(const wchar_t* lpszFileName, CFileStatus& rStatus) {
  if (!lpszFileName || !*lpszFileName) return FALSE;
  return StatusFromHandleInfo(lpszFileName, rStatus);
}

void CFile::Remove(const wchar_t* lpszFileName) {
  if (!DeleteFileW(lpszFileName)) {
    LONG err = (LONG)GetLastError();
    AfxThrowFileException(CFileException::OsErrorToException(err), err, lpszFileName);
  }
}

void CFile::Rename(const wchar_t* lpszOldName, const wchar_t* lpszNewName) {
  if (!MoveFileW(lpszOldName, lpszNewName)) {
    LONG err = (LONG)GetLastError();
    AfxThrowFileException(CFileException::OsErrorToException(err), err, lpszOldName);
  }
}

// ---------------------------------------------------------------------------------------------
// CStdioFile

BOOL CStdioFile::Open(const wchar_t* lpszFileName, UINT nOpenFlags, CFileException* pError) {
  // Must run while the old handle is still open, as it may seek on it. The encoding then starts
  // over as kAnsi.
  DropBuffer();
  m_encodingKnown = false;
  m_encoding = kAnsi;
  return CFile::Open(lpszFileName, nOpenFlags, pError);
}

bool CStdioFile::FillBuffer() {
  // Storage is reclaimed only when everything has been consumed. Otherwise the new chunk is
  // appended, so half of a UTF-16 unit stays in front of its other half.
  if (m_bufferPos >= m_buffer.size()) {
    m_buffer.clear();
    m_bufferPos = 0;
  }
  char chunk[4096];
  UINT n = CFile::Read(chunk, sizeof chunk);
  if (n == 0) return false;
  m_buffer.append(chunk, n);
  return true;
}

// Moves the file pointer back over bytes read ahead, so raw reads and seeks see the true place.
void CStdioFile::DropBuffer() {
  size_t unread = m_buffer.size() - m_bufferPos;
  m_buffer.clear();
  m_bufferPos = 0;
  // After a 4096-byte read with 100 bytes consumed, this seeks back 3996.
  if (unread && m_hFile != INVALID_HANDLE_VALUE) CFile::Seek(-(LONGLONG)unread, current);
}

bool CStdioFile::ReadLineBytes(std::string& bytes, bool& sawNewline) {
  bytes.clear();
  sawNewline = false;
  // Detection runs once, and only from the very start of the file; reading that begins further in
  // stays kAnsi.
  if (!m_encodingKnown) {
    m_encodingKnown = true;
    if (CFile::GetPosition() == 0 && m_buffer.empty()) {
      // One read may deliver fewer than three bytes, so it repeats until the mark fits or the file
      // ends.
      while (m_buffer.size() < 3 && FillBuffer()) {
      }
      if (m_buffer.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        m_encoding = kUtf8;
        m_bufferPos = 3;
      } else if (m_buffer.compare(0, 2, "\xFF\xFE") == 0) {
        m_encoding = kUtf16;
        m_bufferPos = 2;
      }
    }
  }
  const size_t unit = m_encoding == kUtf16 ? 2 : 1;
  for (;;) {
    if (m_buffer.size() - m_bufferPos < unit && !FillBuffer()) {
      if (m_bufferPos < m_buffer.size()) {  // a stray odd byte at the end of UTF-16 text
        m_bufferPos = m_buffer.size();
      }
      // A last line without a newline still counts as a line; false means nothing was left.
      return !bytes.empty();
    }
    if (m_buffer.size() - m_bufferPos < unit) continue;
    const char* p = m_buffer.data() + m_bufferPos;
    m_bufferPos += unit;
    bool newline = unit == 1 ? *p == '\n' : (p[0] == '\n' && p[1] == 0);
    // The newline itself is kept in the bytes; the two ReadString forms treat it differently.
    bytes.append(p, unit);
    if (newline) {
      sawNewline = true;
      return true;
    }
  }
}

static std::wstring DecodeLine(const std::string& bytes, int encoding) {
  // The literals 2 and 1 must agree with the values of kUtf16 and kUtf8. UTF-16 text is copied
  // unconverted, since wchar_t has two bytes on Windows.
  if (encoding == 2) {
    std::wstring w(bytes.size() / 2, L'\0');
    if (!w.empty()) memcpy(&w[0], bytes.data(), w.size() * 2);
    return w;
  }
  return AfxA2WString(bytes.data(), (int)bytes.size(), encoding == 1 ? CP_UTF8 : CP_ACP);
}

BOOL CStdioFile::ReadString(CString& rString) {
  rString.Empty();
  std::string bytes;
  bool newline = false;
  if (!ReadLineBytes(bytes, newline)) return FALSE;
  std::wstring line = DecodeLine(bytes, m_encoding);
  // One newline and then one carriage return are removed, so an empty line gives TRUE with an
  // empty string.
  if (!line.empty() && line.back() == L'\n') line.pop_back();
  if (!line.empty() && line.back() == L'\r') line.pop_back();
  rString = line;
  return TRUE;
}

wchar_t* CStdioFile::ReadString(wchar_t* lpsz, UINT nMax) {
  if (!lpsz || nMax == 0) AfxThrowInvalidArgException();
  CString line;
  // Leftover text of a line longer than the buffer comes back on the next call.
  if (!m_pending.empty()) {
    line = m_pending;
    m_pending.clear();
  } else {
    std::string bytes;
    bool newline = false;
    if (!ReadLineBytes(bytes, newline)) return nullptr;
    std::wstring text = DecodeLine(bytes, m_encoding);
    // This form keeps the newline but folds CR LF into a single LF.
    if (text.size() >= 2 && text[text.size() - 2] == L'\r' && text.back() == L'\n') {
      text.erase(text.size() - 2, 1);
    }
    line = text;
  }
  UINT room = nMax - 1;
  if ((UINT)line.GetLength() > room) {
    // With nMax 5, "abcdefg" plus newline comes back as "abcd" and then "efg" plus newline, one
    // place being reserved for the terminator.
    m_pending = line.Mid((int)room).str();
    line = line.Left((int)room);
  }
  lstrcpynW(lpsz, line, (int)nMax);
  return lpsz;
}

void CStdioFile::WriteString(const wchar_t* lpsz) {
  if (!lpsz) AfxThrowInvalidArgException();
  std::wstring text;
  for (const wchar_t* p = lpsz; *p; ++p) {
    // A bare newline gains a carriage return and an existing pair is not doubled. Testing p ==
    // lpsz first avoids reading before the string.
    if (*p == L'\n' && (p == lpsz || p[-1] != L'\r')) text += L'\r';
    text += *p;
  }
  std::string bytes = AfxW2AString(text.c_str(), (int)text.size(),
                                   m_encoding == kUtf8 ? CP_UTF8 : CP_ACP);
  Write(bytes.data(), (UINT)bytes.size());
}

UINT CStdioFile::Read(void* lpBuf, UINT nCount) {
  DropBuffer();
  return CFile::Read(lpBuf, nCount);
}

void CStdioFile::Write(const void* lpBuf, UINT nCount) {
  DropBuffer();
  CFile::Write(lpBuf, nCount);
}

ULONGLONG CStdioFile::Seek(LONGLONG lOff, UINT nFrom) {
  DropBuffer();
  // The leftover text belongs to the old position and would otherwise be returned by the next
  // ReadString.
  m_pending.clear();
  return CFile::Seek(lOff, nFrom);
}

ULONGLONG CStdioFile::GetPosition() const {
  // The caller's place is the system pointer less the bytes read ahead but not yet consumed.
  return CFile::GetPosition() - (m_buffer.size() - m_bufferPos);
}

void CStdioFile::Close() {
  // No need to seek back over unread bytes here, as the handle is about to go.
  m_buffer.clear();
  m_bufferPos = 0;
  m_pending.clear();
  CFile::Close();
}

void CStdioFile::Abort() {
  m_buffer.clear();
  m_bufferPos = 0;
  m_pending.clear();
  CFile::Abort();
}
