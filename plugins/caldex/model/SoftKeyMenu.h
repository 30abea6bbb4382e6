// CSoftKeyMenu: the navigator over the soft-key menu file (language\caldex\menu.json). The file
// holds two root items, "menus" (first language) and "menus1" (English); an item is an object
// with optional "id", "name", "exec" and "child" (an object whose members, in order, are the
// items of the next level, one per soft key). The navigator keeps the item whose children the
// soft keys show and the way back to the root; it knows nothing of pages or keys. A "child" of
// another type makes no level (a leaf when pressed; no items at the root).
//
// A missing or broken file, or a file without the root asked for, leaves the navigator inert:
// no items, every key a leaf without id. An item under the root whose "exec" is a number outside
// the int range makes the file broken.
#pragma once

#include <map>
#include <string>
#include <utility>

struct cJSON;

// UTF-8 bytes, up to the first NUL, to a wide string: overlong forms, encoded surrogates, code
// points beyond U+10FFFF and cut sequences become U+FFFD (the core's decoder).
std::wstring Utf8ToWide(const std::string& text);
// The whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::wstring& path, std::string& text);

class CSoftKeyMenu {
 public:
  CSoftKeyMenu() = default;
  ~CSoftKeyMenu();
  CSoftKeyMenu(const CSoftKeyMenu&) = delete;
  CSoftKeyMenu& operator=(const CSoftKeyMenu&) = delete;

  // Reads and parses the file and selects rootKey. False when the file cannot be read (an earlier
  // document stays) or does not parse (no document then). A parse error goes to the standard
  // error stream as "Error before: <text from the error on>", and so does an "exec" out of range.
  bool Load(const std::wstring& path, const char* rootKey);
  // The same on text already read.
  bool LoadText(const std::string& text, const char* rootKey);
  // Back to the root level.
  void Reset();
  // Presses item n of the current level. True when it opened a submenu (then current; childCount
  // its number of items; id untouched). False for a leaf (id := its "id" when it has one) or when
  // there is no such item. exec := the item's "exec" when it has one.
  bool Enter(const int& n, int& childCount, int& exec, std::string& id);
  // One level up; id := the parent's "id" when it has one. At the root nothing changes. False
  // only without a current item.
  bool Back(std::string& id);
  // The current level's own id; untouched at the root or without a current item.
  void CurrentId(std::string& id) const;
  // Caption of item n of the current level; empty when there is none.
  std::wstring ItemName(const int& n) const;
  // Items of the root level / the current level (0 without a menu).
  int RootCount() const;
  int CurrentCount() const;
  // True at the root level. Without a current item (no menu) also true: there is nowhere to go
  // back to.
  bool IsAtRoot() const;

 private:
  static cJSON* Member(const cJSON* item, int n);
  static int Count(const cJSON* item);
  void Free();

  cJSON* m_doc = nullptr;
  cJSON* m_root = nullptr;
  cJSON* m_current = nullptr;
  // entered item -> (its parent, its position in the parent's "child")
  std::map<const cJSON*, std::pair<cJSON*, int>> m_links;
};
