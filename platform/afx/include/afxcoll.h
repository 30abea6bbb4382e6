// Collections in the MFC manner: CArray, CList and CMap templates with POSITION iteration, and
// the usual typed variants (CStringArray, CPtrArray, CMapStringToPtr, CPtrList, ...).
//
// Index errors (GetAt/SetAt/RemoveAt/InsertAt outside the array) throw CInvalidArgException*
// rather than reading or writing wild memory.
#pragma once
#include "afxexcept.h"
#include "afxobj.h"
#include "afxstr.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// Supplies value-owning containers: an array over std::vector, a linked list and a hash map, plus
// typed subclasses that only fix the template arguments. The array is addressed by index, while
// list and map hand out a POSITION, which is really the address of a heap node. Iteration starts
// from a first position, and each step returns an element and moves the position on until it is
// null. A position is good only as long as its node stays in the container. Pointer variants store
// bare pointers, so whoever fills them still owns the objects.
struct AfxPosition_;
// The struct is only declared here, so a POSITION cannot be dereferenced by callers. CList casts
// it to Node and CMap to CAssoc, so a position must go back to the container that issued it.
typedef AfxPosition_* POSITION;
#ifndef BEFORE_START_POSITION
// Differs from null, which means the end of an iteration. In this header GetNextAssoc is the
// method that understands it.
#define BEFORE_START_POSITION ((POSITION)-1L)
#endif

// ---------------------------------------------------------------------------------------------
// CArray

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
 public:
  CArray() = default;
  CArray(const CArray&) = default;
  CArray& operator=(const CArray&) = default;

  INT_PTR GetSize() const { return (INT_PTR)m_data.size(); }
  INT_PTR GetCount() const { return (INT_PTR)m_data.size(); }
  BOOL IsEmpty() const { return m_data.empty(); }
  // Gives -1 for an empty array, so a loop running while i <= GetUpperBound() does nothing.
  INT_PTR GetUpperBound() const { return GetSize() - 1; }
  // New elements are value-initialised, so numbers and pointers start at zero. A positive growBy
  // only reserves spare capacity: with capacity 10, SetSize(11, 20) reserves 30 slots but the size
  // becomes 11. Growth can move the storage, which invalidates earlier pointers and references to
  // elements.
  void SetSize(INT_PTR newSize, INT_PTR growBy = -1) {
    if (newSize < 0) AfxThrowInvalidArgException();
    if (growBy > 0 && (size_t)newSize > m_data.capacity())
      m_data.reserve(std::max((size_t)newSize, m_data.capacity() + (size_t)growBy));
    m_data.resize((size_t)newSize);
  }
  void FreeExtra() { m_data.shrink_to_fit(); }
  // Destroys the elements but keeps the capacity for reuse; FreeExtra afterwards asks the vector
  // to give the memory back.
  void RemoveAll() { m_data.clear(); }

  const TYPE& GetAt(INT_PTR i) const { Check(i); return m_data[(size_t)i]; }
  TYPE& GetAt(INT_PTR i) { Check(i); return m_data[(size_t)i]; }
  void SetAt(INT_PTR i, ARG_TYPE e) { Check(i); m_data[(size_t)i] = e; }
  TYPE& ElementAt(INT_PTR i) { Check(i); return m_data[(size_t)i]; }
  const TYPE& ElementAt(INT_PTR i) const { Check(i); return m_data[(size_t)i]; }
  const TYPE* GetData() const { return m_data.empty() ? nullptr : m_data.data(); }
  TYPE* GetData() { return m_data.empty() ? nullptr : m_data.data(); }
  const TYPE& operator[](INT_PTR i) const { return GetAt(i); }
  TYPE& operator[](INT_PTR i) { return ElementAt(i); }

  // Grows the array just far enough to hold index i. With 2 elements, SetAtGrow(5, e) makes the
  // size 6 and leaves indexes 2 to 4 value-initialised.
  void SetAtGrow(INT_PTR i, ARG_TYPE e) {
    if (i < 0) AfxThrowInvalidArgException();
    if ((size_t)i >= m_data.size()) m_data.resize((size_t)i + 1);
    m_data[(size_t)i] = e;
  }
  INT_PTR Add(ARG_TYPE e) { m_data.push_back(e); return GetSize() - 1; }
  // Returns the index of the first appended element, which is the old size.
  INT_PTR Append(const CArray& src) {
    INT_PTR old = GetSize();
    if (&src == this) {
      // Inserting a vector's own range into itself is not allowed, because growth would invalidate
      // the source iterators, hence the temporary copy.
      std::vector<TYPE> copy(src.m_data);
      m_data.insert(m_data.end(), copy.begin(), copy.end());
    } else {
      m_data.insert(m_data.end(), src.m_data.begin(), src.m_data.end());
    }
    return old;
  }
  void Copy(const CArray& src) { if (&src != this) m_data = src.m_data; }
  void InsertAt(INT_PTR i, ARG_TYPE e, INT_PTR count = 1) {
    if (i < 0 || count < 0) AfxThrowInvalidArgException();
    TYPE value(e);  // e may live inside this array
    // An index past the end first pads the array. With 2 elements, inserting one at 5 resizes to 5
    // and then inserts, giving 6.
    if ((size_t)i > m_data.size()) m_data.resize((size_t)i);
    m_data.insert(m_data.begin() + i, (size_t)count, value);
  }
  void InsertAt(INT_PTR start, const CArray* src) {
    if (!src || start < 0 || start > GetSize()) AfxThrowInvalidArgException();
    // The copy lets src be this same array. Here start may equal the size, which appends, but
    // unlike the element overload it may not lie beyond it.
    std::vector<TYPE> copy(src->m_data);
    m_data.insert(m_data.begin() + start, copy.begin(), copy.end());
  }
  void RemoveAt(INT_PTR i, INT_PTR count = 1) {
    // The range must fit completely: with 5 elements RemoveAt(3, 2) is accepted and RemoveAt(4, 2)
    // throws. A count of 0 is valid and removes nothing.
    if (i < 0 || count < 0 || i + count > GetSize()) AfxThrowInvalidArgException();
    m_data.erase(m_data.begin() + i, m_data.begin() + i + count);
  }

  // Range-for support.
  TYPE* begin() { return m_data.data(); }
  TYPE* end() { return m_data.data() + m_data.size(); }
  const TYPE* begin() const { return m_data.data(); }
  const TYPE* end() const { return m_data.data() + m_data.size(); }

 private:
  void Check(INT_PTR i) const {
    if (i < 0 || (size_t)i >= m_data.size()) AfxThrowInvalidArgException();
  }
  std::vector<TYPE> m_data;
};

class CStringArray : public CArray<CString, const CString&> {};
class CUIntArray : public CArray<UINT, UINT> {};
class CDWordArray : public CArray<DWORD, DWORD> {};
class CWordArray : public CArray<WORD, WORD> {};
class CByteArray : public CArray<BYTE, BYTE> {};
class CPtrArray : public CArray<void*, void*> {};
class CObArray : public CArray<CObject*, CObject*> {};

// ---------------------------------------------------------------------------------------------
// CList: a doubly linked list; a POSITION is a node.

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
  struct Node {
    Node* next;
    Node* prev;
    TYPE data;
  };

 public:
  // The block size is accepted and ignored, since each node is allocated on its own.
  explicit CList(INT_PTR = 10) {}
  CList(const CList& other) : CObject() { AddTail(&other); }
  CList& operator=(const CList& other) {
    if (this != &other) { RemoveAll(); AddTail(&other); }
    return *this;
  }
  ~CList() override { RemoveAll(); }

  INT_PTR GetCount() const { return m_count; }
  INT_PTR GetSize() const { return m_count; }
  BOOL IsEmpty() const { return m_count == 0; }

  TYPE& GetHead() { return Need(m_head)->data; }
  const TYPE& GetHead() const { return Need(m_head)->data; }
  TYPE& GetTail() { return Need(m_tail)->data; }
  const TYPE& GetTail() const { return Need(m_tail)->data; }

  POSITION AddHead(ARG_TYPE e) { return InsertBefore(Pos(m_head), e); }
  POSITION AddTail(ARG_TYPE e) { return InsertAfter(Pos(m_tail), e); }
  // Walks the other list from its tail, because each AddHead pushes earlier ones back; the copied
  // elements thus keep their order.
  void AddHead(const CList* other) {
    if (!other) return;
    for (Node* n = other->m_tail; n; n = n->prev) AddHead(n->data);
  }
  void AddTail(const CList* other) {
    if (!other) return;
    Node* last = other->m_tail;  // stop there even when other is this list
    for (Node* n = other->m_head; n; n = n->next) {
      AddTail(n->data);
      if (n == last) break;
    }
  }
  TYPE RemoveHead() {
    Node* n = Need(m_head);
    // The value is copied out first, because Unlink deletes the node that holds it.
    TYPE v = n->data;
    Unlink(n);
    return v;
  }
  TYPE RemoveTail() {
    Node* n = Need(m_tail);
    TYPE v = n->data;
    Unlink(n);
    return v;
  }
  void RemoveAll() {
    while (m_head) Unlink(m_head);
  }

  POSITION GetHeadPosition() const { return Pos(m_head); }
  POSITION GetTailPosition() const { return Pos(m_tail); }
  // Moves pos on before returning the element it named, and pos becomes null after the tail. To
  // remove during a walk, save the position, call GetNext, then pass the saved one to RemoveAt.
  TYPE& GetNext(POSITION& pos) {
    Node* n = Need(Nd(pos));
    pos = Pos(n->next);
    return n->data;
  }
  const TYPE& GetNext(POSITION& pos) const {
    Node* n = Need(Nd(pos));
    pos = Pos(n->next);
    return n->data;
  }
  TYPE& GetPrev(POSITION& pos) {
    Node* n = Need(Nd(pos));
    pos = Pos(n->prev);
    return n->data;
  }
  const TYPE& GetPrev(POSITION& pos) const {
    Node* n = Need(Nd(pos));
    pos = Pos(n->prev);
    return n->data;
  }
  TYPE& GetAt(POSITION pos) { return Need(Nd(pos))->data; }
  const TYPE& GetAt(POSITION pos) const { return Need(Nd(pos))->data; }
  void SetAt(POSITION pos, ARG_TYPE e) { Need(Nd(pos))->data = e; }
  void RemoveAt(POSITION pos) { Unlink(Need(Nd(pos))); }

  // A null position inserts at the head (InsertBefore) or the tail (InsertAfter).
  POSITION InsertBefore(POSITION pos, ARG_TYPE e) {
    Node* at = Nd(pos);
    if (!at) at = m_head;
    // The neighbours are stored in the new node first, as Link reads them from there. In an empty
    // list both are null.
    Node* n = new Node{at, at ? at->prev : m_tail, TYPE(e)};
    if (!at) n->prev = nullptr;
    Link(n);
    return Pos(n);
  }
  POSITION InsertAfter(POSITION pos, ARG_TYPE e) {
    Node* at = Nd(pos);
    if (!at) at = m_tail;
    Node* n = new Node{at ? at->next : nullptr, at, TYPE(e)};
    Link(n);
    return Pos(n);
  }

  // Searches from the node after startAfter, so passing the last result finds the next match.
  // Comparison uses TYPE's operator==, and null means no match.
  POSITION Find(ARG_TYPE value, POSITION startAfter = nullptr) const {
    Node* n = startAfter ? Nd(startAfter)->next : m_head;
    for (; n; n = n->next)
      if (n->data == value) return Pos(n);
    return nullptr;
  }
  // Walks from the head, so the cost grows with the index. An index out of range gives null
  // instead of throwing.
  POSITION FindIndex(INT_PTR index) const {
    if (index < 0 || index >= m_count) return nullptr;
    Node* n = m_head;
    while (index-- > 0) n = n->next;
    return Pos(n);
  }

 private:
  static POSITION Pos(Node* n) { return reinterpret_cast<POSITION>(n); }
  static Node* Nd(POSITION p) { return reinterpret_cast<Node*>(p); }
  static Node* Need(Node* n) {
    if (!n) AfxThrowInvalidArgException();
    return n;
  }
  // Expects n->next and n->prev to be set already. A missing neighbour means n becomes the new
  // head or tail, and an only node becomes both.
  void Link(Node* n) {
    if (n->prev) n->prev->next = n; else m_head = n;
    if (n->next) n->next->prev = n; else m_tail = n;
    ++m_count;
  }
  void Unlink(Node* n) {
    if (n->prev) n->prev->next = n->next; else m_head = n->next;
    if (n->next) n->next->prev = n->prev; else m_tail = n->prev;
    --m_count;
    delete n;
  }
  Node* m_head = nullptr;
  Node* m_tail = nullptr;
  INT_PTR m_count = 0;
};

class CPtrList : public CList<void*, void*> {
 public:
  explicit CPtrList(INT_PTR blockSize = 10) : CList<void*, void*>(blockSize) {}
};
class CObList : public CList<CObject*, CObject*> {
 public:
  explicit CObList(INT_PTR blockSize = 10) : CList<CObject*, CObject*>(blockSize) {}
};
class CStringList : public CList<CString, const CString&> {
 public:
  explicit CStringList(INT_PTR blockSize = 10) : CList<CString, const CString&>(blockSize) {}
};

// ---------------------------------------------------------------------------------------------
// CMap: a chained hash table; a POSITION is an entry.

// Hash of a CMap key; other key types add a specialisation, as in
//   template <> inline UINT AFXAPI HashKey<const CPoint&>(const CPoint& p) { ... }
template <class ARG_KEY>
inline UINT AFXAPI HashKey(ARG_KEY key) {
  if constexpr (std::is_pointer_v<ARG_KEY>) {
    // Drops the low four bits, which are often equal among aligned addresses: 0x1230 hashes to
    // 0x123. This hashes the address, not what it points to; string pointers have their own
    // specialisations below.
    return (UINT)(((uintptr_t)key) >> 4);
  } else {
    unsigned long long v = (unsigned long long)key;
    // Folds the upper half into the lower so both count: 0x100000002 gives 2 ^ 1 = 3.
    return (UINT)(v ^ (v >> 32));
  }
}
// Hashes the characters, so equal text in different buffers gives the same value. A null pointer
// hashes like an empty string.
inline UINT AfxHashString(const wchar_t* s) {
  UINT h = 2166136261u;  // FNV-1a
  if (s)
    for (; *s; ++s) h = (h ^ (UINT)*s) * 16777619u;
  return h;
}
template <>
inline UINT AFXAPI HashKey<const wchar_t*>(const wchar_t* key) { return AfxHashString(key); }
template <>
inline UINT AFXAPI HashKey<wchar_t*>(wchar_t* key) { return AfxHashString(key); }
template <>
inline UINT AFXAPI HashKey<const CString&>(const CString& key) { return AfxHashString(key); }
template <>
inline UINT AFXAPI HashKey<CString>(CString key) { return AfxHashString(key); }

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
 public:
  class CPair {
   public:
    // Const because the key decides the bucket; changing it in place would make the entry
    // unfindable.
    const KEY key;
    VALUE value;

   protected:
    explicit CPair(ARG_KEY k) : key(k), value() {}
  };

 private:
  class CAssoc : public CPair {
   public:
    CAssoc(ARG_KEY k, UINT h) : CPair(k), next(nullptr), hash(h) {}
    CAssoc* next;
    // Full hash, kept so that Rehash and Next need not hash the key again and Find can skip most
    // unequal keys cheaply.
    UINT hash;
  };

 public:
  explicit CMap(INT_PTR = 10) {}
  // Copying the table would leave two maps deleting the same entries.
  CMap(const CMap&) = delete;
  CMap& operator=(const CMap&) = delete;
  ~CMap() override { RemoveAll(); }

  INT_PTR GetCount() const { return m_count; }
  INT_PTR GetSize() const { return m_count; }
  BOOL IsEmpty() const { return m_count == 0; }
  UINT GetHashTableSize() const { return (UINT)m_table.size(); }

  void InitHashTable(UINT size, BOOL = TRUE) {
    if (m_count == 0) m_table.assign(size ? size : 17, nullptr);
    else Rehash(size ? size : 17);
  }

  // On a miss the caller's value is left untouched and nothing is inserted, unlike operator[].
  BOOL Lookup(ARG_KEY key, VALUE& value) const {
    const CAssoc* a = Find(key);
    if (!a) return FALSE;
    value = a->value;
    return TRUE;
  }
  const CPair* PLookup(ARG_KEY key) const { return Find(key); }
  CPair* PLookup(ARG_KEY key) { return Find(key); }
  VALUE& operator[](ARG_KEY key) {
    if (CAssoc* a = Find(key)) return a->value;
    if (m_table.empty()) m_table.assign(17, nullptr);
    // Grows once the average chain reaches two entries: 17 buckets hold 34, and the next new key
    // enlarges the table to 69. This must come before the bucket is chosen, because the index
    // depends on the table size.
    if ((size_t)m_count >= m_table.size() * 2) Rehash((UINT)(m_table.size() * 4 + 1));
    UINT h = HashKey<ARG_KEY>(key);
    CAssoc* a = new CAssoc(key, h);
    CAssoc*& bucket = m_table[h % m_table.size()];
    a->next = bucket;
    bucket = a;
    ++m_count;
    return a->value;
  }
  void SetAt(ARG_KEY key, ARG_VALUE value) { (*this)[key] = value; }
  BOOL RemoveKey(ARG_KEY key) {
    if (m_table.empty()) return FALSE;
    UINT h = HashKey<ARG_KEY>(key);
    // link points at the pointer that leads to the entry, so the first in a chain and a later one
    // are unlinked in the same way.
    for (CAssoc** link = &m_table[h % m_table.size()]; *link; link = &(*link)->next) {
      if ((*link)->hash == h && (*link)->key == key) {
        CAssoc* dead = *link;
        *link = dead->next;
        delete dead;
        --m_count;
        return TRUE;
      }
    }
    return FALSE;
  }
  void RemoveAll() {
    // head is a reference into the table, so the inner loop leaves each bucket null and the table
    // keeps its size.
    for (CAssoc*& head : m_table) {
      while (head) {
        CAssoc* next = head->next;
        delete head;
        head = next;
      }
    }
    m_count = 0;
  }

  POSITION GetStartPosition() const {
    for (CAssoc* head : m_table)
      if (head) return reinterpret_cast<POSITION>(head);
    return nullptr;
  }
  // Copies key and value out, then moves pos to the next entry or null. Calling it on an empty map
  // throws, even with BEFORE_START_POSITION, so test GetStartPosition first. The order follows the
  // buckets, not insertion.
  void GetNextAssoc(POSITION& pos, KEY& key, VALUE& value) const {
    if (pos == BEFORE_START_POSITION) pos = GetStartPosition();
    CAssoc* a = reinterpret_cast<CAssoc*>(pos);
    if (!a) AfxThrowInvalidArgException();
    key = a->key;
    value = a->value;
    pos = reinterpret_cast<POSITION>(Next(a));
  }
  const CPair* PGetFirstAssoc() const { return reinterpret_cast<CAssoc*>(GetStartPosition()); }
  CPair* PGetFirstAssoc() { return reinterpret_cast<CAssoc*>(GetStartPosition()); }
  const CPair* PGetNextAssoc(const CPair* p) const { return Next(static_cast<const CAssoc*>(p)); }
  CPair* PGetNextAssoc(const CPair* p) { return Next(static_cast<const CAssoc*>(p)); }

 private:
  CAssoc* Find(ARG_KEY key) const {
    if (m_table.empty()) return nullptr;
    UINT h = HashKey<ARG_KEY>(key);
    for (CAssoc* a = m_table[h % m_table.size()]; a; a = a->next)
      if (a->hash == h && a->key == key) return a;
    return nullptr;
  }
  CAssoc* Next(const CAssoc* a) const {
    if (!a) return nullptr;
    if (a->next) return a->next;
    // At the end of a chain the search goes on in the next bucket: hash 40 with 17 buckets lies in
    // 6, so it resumes at 7.
    for (size_t b = a->hash % m_table.size() + 1; b < m_table.size(); ++b)
      if (m_table[b]) return m_table[b];
    return nullptr;
  }
  // Relinks the existing entries without reallocating them, so pointers and references to values
  // stay valid. Iteration order changes, so an insertion during a walk can make it skip or repeat
  // entries.
  void Rehash(UINT size) {
    std::vector<CAssoc*> table(size, nullptr);
    for (CAssoc* head : m_table) {
      while (head) {
        CAssoc* next = head->next;
        CAssoc*& bucket = table[head->hash % size];
        head->next = bucket;
        bucket = head;
        head = next;
      }
    }
    m_table.swap(table);
  }

  std::vector<CAssoc*> m_table;
  INT_PTR m_count = 0;
};

// Keys are stored as CString but looked up by plain character pointer, so the hash and the
// comparison both work on the text.
class CMapStringToPtr : public CMap<CString, const wchar_t*, void*, void*> {};
class CMapStringToOb : public CMap<CString, const wchar_t*, CObject*, CObject*> {};
class CMapStringToString : public CMap<CString, const wchar_t*, CString, const wchar_t*> {};
class CMapWordToPtr : public CMap<WORD, WORD, void*, void*> {};
class CMapWordToOb : public CMap<WORD, WORD, CObject*, CObject*> {};
class CMapPtrToPtr : public CMap<void*, void*, void*, void*> {};
class CMapPtrToWord : public CMap<void*, void*, WORD, WORD> {};
