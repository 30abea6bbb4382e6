// CFile (binary file on a Win32 handle) and CStdioFile (text lines).
//
// Errors: Open reports through its return value and the optional CFileException; the other
// operations throw CFileException* as MFC does. CStdioFile reads ANSI text, and UTF-8 or UTF-16LE
// text when the file starts with a byte-order mark; it writes ANSI with CR LF line ends.
#pragma once
#include "afxexcept.h"
#include "afxobj.h"
#include "afxstr.h"

#include <string>

// File facts returned by CFile::GetStatus (times as FILETIME, in UTC).
struct CFileStatus {
  FILETIME m_ctime;
  FILETIME m_mtime;
  FILETIME m_atime;
  ULONGLONG m_size;
  BYTE m_attribute;
  wchar_t m_szFullName[MAX_PATH];
};

class CFile : public CObject {
  DECLARE_DYNAMIC(CFile)
 public:
  enum OpenFlags : UINT {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareCompat = 0x0000,
    shareExclusive = 0x0010,
    shareDenyWrite = 0x0020,
    shareDenyRead = 0x0030,
    shareDenyNone = 0x0040,
    modeNoInherit = 0x0080,
    modeCreate = 0x1000,
    modeNoTruncate = 0x2000,
    typeText = 0x4000,
    typeBinary = 0x8000,
    osNoBuffer = 0x10000,
    osWriteThrough = 0x20000,
    osRandomAccess = 0x40000,
    osSequentialScan = 0x80000,
  };
  enum SeekPosition { begin = 0x0, current = 0x1, end = 0x2 };
  static const HANDLE hFileNull;

  CFile();
  explicit CFile(HANDLE hFile);
  // Opens or throws CFileException*.
  CFile(const wchar_t* lpszFileName, UINT nOpenFlags);
  ~CFile() override;

  virtual BOOL Open(const wchar_t* lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);
  virtual UINT Read(void* lpBuf, UINT nCount);
  virtual void Write(const void* lpBuf, UINT nCount);
  virtual ULONGLONG Seek(LONGLONG lOff, UINT nFrom);
  void SeekToBegin() { Seek(0, begin); }
  ULONGLONG SeekToEnd() { return Seek(0, end); }
  virtual ULONGLONG GetLength() const;
  virtual void SetLength(ULONGLONG dwNewLen);
  virtual ULONGLONG GetPosition() const;
  virtual void Flush();
  virtual void Close();
  // Closes without throwing, whatever state the file is in.
  virtual void Abort();

  CString GetFilePath() const { return m_strFileName; }
  CString GetFileName() const;
  CString GetFileTitle() const;
  BOOL GetStatus(CFileStatus& rStatus) const;
  operator HANDLE() const { return m_hFile; }

  static void Remove(const wchar_t* lpszFileName);
  static void Rename(const wchar_t* lpszOldName, const wchar_t* lpszNewName);
  static BOOL GetStatus(const wchar_t* lpszFileName, CFileStatus& rStatus);

  HANDLE m_hFile;

 protected:
  [[noreturn]] void ThrowLastError() const;
  BOOL m_bCloseOnDelete;
  CString m_strFileName;
};

class CStdioFile : public CFile {
  DECLARE_DYNAMIC(CStdioFile)
 public:
  CStdioFile() = default;
  CStdioFile(const wchar_t* lpszFileName, UINT nOpenFlags) : CFile(lpszFileName, nOpenFlags) {}

  BOOL Open(const wchar_t* lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr) override;
  // Reads one line without its line end; FALSE at the end of the file.
  virtual BOOL ReadString(CString& rString);
  // Reads up to nMax - 1 characters, keeping the '\n' as fgetws does; null at the end.
  virtual wchar_t* ReadString(wchar_t* lpsz, UINT nMax);
  virtual void WriteString(const wchar_t* lpsz);

  UINT Read(void* lpBuf, UINT nCount) override;
  void Write(const void* lpBuf, UINT nCount) override;
  ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
  ULONGLONG GetPosition() const override;
  void Close() override;
  void Abort() override;

 private:
  enum Encoding { kAnsi, kUtf8, kUtf16 };
  bool FillBuffer();
  void DropBuffer();
  bool ReadLineBytes(std::string& bytes, bool& sawNewline);
  std::string m_buffer;
  size_t m_bufferPos = 0;
  std::wstring m_pending;
  bool m_encodingKnown = false;
  Encoding m_encoding = kAnsi;
};
