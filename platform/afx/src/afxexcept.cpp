// Exception classes and the AfxThrow helpers.
#include "afxexcept.h"

// Builds the exceptions this library throws and turns them into text for the user. The throw
// helpers allocate on the heap and throw the pointer, so a handler catches by pointer and finishes
// with Delete. Win32 error codes pass through OsErrorToException to become a cause, and the
// original code travels beside it. Message text flows from the buffer form of GetErrorMessage to
// the CString form and from there to ReportError.
IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CSimpleException, CException)
IMPLEMENT_DYNAMIC(CInvalidArgException, CSimpleException)
IMPLEMENT_DYNAMIC(CMemoryException, CSimpleException)
IMPLEMENT_DYNAMIC(CResourceException, CSimpleException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CSimpleException)
IMPLEMENT_DYNAMIC(CFileException, CException)

void CException::Delete() {
  // Only an object marked for auto-deletion frees itself, so a handler can call this without
  // knowing how the exception was allocated. Don't touch the object afterwards.
  if (m_bAutoDelete) delete this;
}

BOOL CException::GetErrorMessage(LPWSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const {
  if (pnHelpContext) *pnHelpContext = 0;
  // The call fails, yet the buffer still ends up as a terminated empty string. Returning FALSE is
  // what makes the CString form come back empty.
  if (lpszError && nMaxError > 0) *lpszError = 0;
  return FALSE;
}

CString CException::GetErrorMessage() const {
  wchar_t text[512];
  if (!GetErrorMessage(text, 512)) return CString();
  return CString(text);
}

int CException::ReportError(UINT nType, UINT) const {
  CString text = GetErrorMessage();
  // Reached when a class has no text of its own and also when its message is simply empty.
  if (text.IsEmpty()) text = L"An unexpected error occurred.";
  return MessageBoxW(nullptr, text, nullptr, nType);
}

static BOOL CopyMessage(const CString& message, LPWSTR lpszError, UINT nMaxError) {
  if (!lpszError || nMaxError == 0) return FALSE;
  // The count includes the terminator: with nMaxError 5 at most four characters are copied. A cut
  // message still returns TRUE.
  lstrcpynW(lpszError, message, (int)nMaxError);
  return TRUE;
}

BOOL CSimpleException::GetErrorMessage(LPWSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const {
  if (pnHelpContext) *pnHelpContext = 0;
  return CopyMessage(m_message, lpszError, nMaxError);
}

// Several codes share one cause, so the mapping can't be reversed; callers that need the exact
// reason must keep lOsError too.
int CFileException::OsErrorToException(LONG lOsError) {
  switch (lOsError) {
    case NO_ERROR: return none;
    case ERROR_FILE_NOT_FOUND: return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH: return badPath;
    case ERROR_TOO_MANY_OPEN_FILES: return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return accessDenied;
    case ERROR_INVALID_HANDLE: return invalidFile;
    case ERROR_CURRENT_DIRECTORY: return removeCurrentDir;
    case ERROR_CANNOT_MAKE: return directoryFull;
    case ERROR_SEEK:
    case ERROR_NEGATIVE_SEEK: return badSeek;
    case ERROR_SHARING_VIOLATION: return sharingViolation;
    case ERROR_LOCK_VIOLATION: return lockViolation;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return diskFull;
    case ERROR_HANDLE_EOF: return endOfFile;
    default: return genericException;
  }
}

void CFileException::ThrowOsError(LONG lOsError, const wchar_t* lpszFileName) {
  // Zero means success and returns normally, so the result of an API call can be passed in
  // unconditionally.
  if (lOsError != 0) AfxThrowFileException(OsErrorToException(lOsError), lOsError, lpszFileName);
}

BOOL CFileException::GetErrorMessage(LPWSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const {
  if (pnHelpContext) *pnHelpContext = 0;
  // Indexed directly by m_cause, so the texts must stay in the order of the cause values. A value
  // outside the table gets the generic text.
  static const wchar_t* const kCauses[] = {
      L"No error occurred",          L"An unspecified error occurred", L"The file could not be found",
      L"The path is invalid",        L"Too many files are open",       L"Access to the file was denied",
      L"The file handle is invalid", L"The current folder cannot be removed", L"The folder is full",
      L"The seek failed",            L"A hardware I/O error occurred", L"A sharing violation occurred",
      L"A lock violation occurred",  L"The disk is full",              L"The end of the file was reached"};
  CString text = (m_cause >= 0 && m_cause < (int)(sizeof kCauses / sizeof kCauses[0])) ? kCauses[m_cause]
                                                                                      : kCauses[genericException];
  // "The disk is full" with the name C:\a.txt becomes "The disk is full: C:\a.txt."; without a
  // name only the full stop is added.
  if (!m_strFileName.IsEmpty()) text += L": " + m_strFileName;
  text += L".";
  return CopyMessage(text, lpszError, nMaxError);
}

void AfxThrowInvalidArgException() { throw new CInvalidArgException(); }
void AfxThrowMemoryException() { throw new CMemoryException(); }
void AfxThrowResourceException() { throw new CResourceException(); }
void AfxThrowNotSupportedException() { throw new CNotSupportedException(); }
void AfxThrowFileException(int cause, LONG lOsError, const wchar_t* lpszFileName) {
  throw new CFileException(cause, lOsError, lpszFileName);
}
