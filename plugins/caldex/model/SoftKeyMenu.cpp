#include "SoftKeyMenu.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "cJSON.h"

std::wstring Utf8ToWide(const std::string& s) {
  std::wstring out;
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    unsigned cp = 0xFFFD;
    size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0 || (c & 0xF0) == 0xE0 || (c & 0xF8) == 0xF0) {
      len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
      unsigned v = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
      bool ok = i + len <= s.size();
      for (size_t k = 1; ok && k < len; ++k) {
        const unsigned char d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80) ok = false;
        v = (v << 6) | (d & 0x3F);
      }
      if (ok) cp = v;
      else len = 1;
    }
    if (cp == 0) break;  // the text ends at a terminator
    if (cp >= 0x10000 && sizeof(wchar_t) == 2) {
      cp -= 0x10000;
      out += static_cast<wchar_t>(0xD800 + (cp >> 10));
      out += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<wchar_t>(cp);
    }
    i += len;
  }
  return out;
}

bool ReadWholeFile(const std::wstring& path, std::string& text) {
#ifdef _WIN32
  FILE* f = _wfopen(path.c_str(), L"rb");
#else
  std::string narrow;
  for (wchar_t ch : path) narrow += static_cast<char>(ch < 0x80 ? ch : '?');
  FILE* f = std::fopen(narrow.c_str(), "rb");
#endif
  if (!f) return false;
  std::string bytes;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  if (!ok) return false;
  // CR LF as LF, as a text-mode read gives it.
  text.clear();
  for (size_t i = 0; i < bytes.size(); ++i)
    if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) text += bytes[i];
  return true;
}

CSoftKeyMenu::~CSoftKeyMenu() { Free(); }

void CSoftKeyMenu::Free() {
  if (m_doc) cJSON_Delete(m_doc);
  m_doc = m_root = m_current = nullptr;
  m_links.clear();
}

bool CSoftKeyMenu::Load(const std::wstring& path, const char* rootKey) {
  std::string text;
  if (!ReadWholeFile(path, text)) return false;
  return LoadText(text, rootKey);
}

bool CSoftKeyMenu::LoadText(const std::string& text, const char* rootKey) {
  Free();
  const char* end = nullptr;
  m_doc = cJSON_ParseWithLengthOpts(text.c_str(), text.size() + 1, &end, 0);
  if (!m_doc) {
    const char* at = cJSON_GetErrorPtr();
    if (at) std::fprintf(stderr, "Error before: %s\n", at);
    return false;
  }
  m_root = rootKey ? cJSON_GetObjectItemCaseSensitive(m_doc, rootKey) : nullptr;
  if (m_root && !cJSON_IsObject(m_root)) m_root = nullptr;
  m_current = m_root;
  return true;
}

void CSoftKeyMenu::Reset() {
  m_current = m_root;
  m_links.clear();
}

cJSON* CSoftKeyMenu::Member(const cJSON* item, int n) {
  if (!item || n < 0) return nullptr;
  const cJSON* child = cJSON_GetObjectItemCaseSensitive(item, "child");
  if (!child) return nullptr;
  cJSON* m = child->child;
  while (m && n-- > 0) m = m->next;
  return m;
}

int CSoftKeyMenu::Count(const cJSON* item) {
  if (!item) return 0;
  const cJSON* child = cJSON_GetObjectItemCaseSensitive(item, "child");
  int n = 0;
  for (const cJSON* m = child ? child->child : nullptr; m; m = m->next) ++n;
  return n;
}

int CSoftKeyMenu::RootCount() const { return Count(m_root); }
int CSoftKeyMenu::CurrentCount() const { return Count(m_current); }

namespace {

bool StringMember(const cJSON* item, const char* key, std::string& out) {
  const cJSON* v = cJSON_GetObjectItemCaseSensitive(item, key);
  // A member that is not a string says nothing.
  if (!cJSON_IsString(v) || !v->valuestring) return false;
  out = v->valuestring;
  return true;
}

}  // namespace

bool CSoftKeyMenu::Enter(const int& n, int& childCount, int& exec, std::string& id) {
  if (!m_current || !cJSON_GetObjectItemCaseSensitive(m_current, "child")) return false;
  cJSON* item = Member(m_current, n);
  if (!item) return false;
  const cJSON* e = cJSON_GetObjectItemCaseSensitive(item, "exec");
  if (e) exec = cJSON_IsNumber(e) ? static_cast<int>(e->valuedouble) : 0;
  const cJSON* child = cJSON_GetObjectItemCaseSensitive(item, "child");
  if (cJSON_IsObject(child)) {
    childCount = Count(item);
    m_links[item] = {m_current, n};
    m_current = item;
    return true;
  }
  StringMember(item, "id", id);
  return false;
}

bool CSoftKeyMenu::Back(std::string& id) {
  if (!m_current) return false;
  auto it = m_links.find(m_current);
  if (it != m_links.end()) {
    m_current = it->second.first;
    StringMember(m_current, "id", id);
    m_links.erase(it);
  }
  return true;
}

void CSoftKeyMenu::CurrentId(std::string& id) const {
  if (!m_current) return;
  auto it = m_links.find(m_current);
  if (it == m_links.end()) return;
  const cJSON* item = Member(it->second.first, it->second.second);
  if (item) StringMember(item, "id", id);
}

std::wstring CSoftKeyMenu::ItemName(const int& n) const {
  if (!m_doc || !m_current) return std::wstring();
  std::string name;
  const cJSON* item = Member(m_current, n);
  if (!item || !StringMember(item, "name", name)) return std::wstring();
  return Utf8ToWide(name);
}

bool CSoftKeyMenu::IsAtRoot() const { return !m_current || m_current == m_root; }
