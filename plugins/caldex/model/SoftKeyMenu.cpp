#include "SoftKeyMenu.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string_view>

#include "cJSON.h"
#include "numtext.h"
#include "text.h"

namespace {

// An "exec" hands its integer value to the caller: a number whose whole part fits an int (NaN and
// the infinities do not).
bool ExecFits(double v) { return v > -2147483649.0 && v < 2147483648.0; }

// The first item under `item` (its "child" members, depth first) whose "exec" does not fit.
const cJSON* BadExec(const cJSON* item) {
  const cJSON* child = cJSON_GetObjectItemCaseSensitive(item, "child");
  if (!cJSON_IsObject(child)) return nullptr;
  for (const cJSON* m = child->child; m; m = m->next) {
    const cJSON* e = cJSON_GetObjectItemCaseSensitive(m, "exec");
    if (cJSON_IsNumber(e) && !ExecFits(e->valuedouble)) return e;
    if (const cJSON* deeper = BadExec(m)) return deeper;
  }
  return nullptr;
}

// Where the text holds an "exec" member of that value (the reader keeps no positions); npos when
// it cannot be told.
size_t ExecPosition(const std::string& text, double value) {
  const std::string key = "\"exec\"";
  for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
    size_t i = at + key.size();
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
    if (i >= text.size() || text[i] != ':') continue;
    ++i;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
    double v = 0;
    if (numtext::ReadPrefix(std::string_view(text).substr(i), v) > 0 && v == value) return i;
  }
  return std::string::npos;
}

}  // namespace

std::wstring Utf8ToWide(const std::string& s) {
  // The core's decoder, so that menu captions and program texts decode alike; the text ends at a
  // terminator.
  return con::FromUtf8(s.substr(0, s.find('\0')));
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
  if (const cJSON* bad = BadExec(m_root)) {
    // Malformed like a syntax error: the same message and the same inert navigator.
    const size_t at = ExecPosition(text, bad->valuedouble);
    if (at != std::string::npos) std::fprintf(stderr, "Error before: %s\n", text.c_str() + at);
    else std::fprintf(stderr, "Error before: \"exec\": %s\n", numtext::GeneralA(bad->valuedouble, 17).c_str());
    Free();
    return false;
  }
  m_current = m_root;
  return true;
}

void CSoftKeyMenu::Reset() {
  m_current = m_root;
  m_links.clear();
}

cJSON* CSoftKeyMenu::Member(const cJSON* item, int n) {
  if (!item || n < 0) return nullptr;
  // Only an object makes a level, at the root as for an item.
  const cJSON* child = cJSON_GetObjectItemCaseSensitive(item, "child");
  if (!cJSON_IsObject(child)) return nullptr;
  cJSON* m = child->child;
  while (m && n-- > 0) m = m->next;
  return m;
}

int CSoftKeyMenu::Count(const cJSON* item) {
  if (!item) return 0;
  const cJSON* child = cJSON_GetObjectItemCaseSensitive(item, "child");
  int n = 0;
  for (const cJSON* m = cJSON_IsObject(child) ? child->child : nullptr; m; m = m->next) ++n;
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
  // Load refuses a tree with such a value; the test keeps the conversion defined on its own.
  if (e) exec = cJSON_IsNumber(e) && ExecFits(e->valuedouble) ? static_cast<int>(e->valuedouble) : 0;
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
