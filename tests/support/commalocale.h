// For the scope of a test: a C runtime locale whose decimal separator is a comma, as a user's
// German settings give one (the C runtime is shared by every module of the process, so plug-ins
// and the framework see it too). ok() says whether the separator really is a comma; Wine has
// the locale built in, so under the test bed it always is.
#pragma once
#include <clocale>
#include <string>

namespace testsupport {

class CommaLocale {
 public:
  CommaLocale() {
    const char* old = std::setlocale(LC_ALL, nullptr);
    saved_ = old ? old : "C";
    for (const char* name : {"German_Germany.1252", "de-DE", "German", "de_DE.UTF-8", "de_DE"})
      if (std::setlocale(LC_ALL, name)) break;
    const std::lconv* lc = std::localeconv();
    ok_ = lc && lc->decimal_point && lc->decimal_point[0] == ',';
  }
  ~CommaLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;
  bool ok() const { return ok_; }

 private:
  std::string saved_;
  bool ok_ = false;
};

}  // namespace testsupport
