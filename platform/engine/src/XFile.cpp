// Text .x mesh files into frame trees. We read the files ourselves (frames, transforms, meshes,
// normals, texture coordinates, materials, texture names) so that every platform loads them the
// same way and the frame order is exactly the file order, which the frame searches rely on.
#include "EngineInternal.h"
#include "numtext.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

struct Tok {
  // text is filled for words and strings, num for numbers; End is returned again on each call once
  // the input is used up.
  enum Kind { End, Word, Num, Str, Open, Close } kind;
  std::string text;
  double num;
};

// Turns the text into tokens. Commas and semicolons count as blanks, so "1.0;2.0;;," yields just
// two numbers and the parser relies on counts, not on separators.
class Lexer {
 public:
  explicit Lexer(const std::string& s) : s_(s), i_(0) {}
  Tok Next() {
    for (;;) {
      while (i_ < s_.size() && (isspace((unsigned char)s_[i_]) || s_[i_] == ',' || s_[i_] == ';')) i_++;
      if (i_ >= s_.size()) return {Tok::End, "", 0};
      if (s_[i_] == '/' && i_ + 1 < s_.size() && s_[i_ + 1] == '/') { SkipLine(); continue; }
      if (s_[i_] == '#') { SkipLine(); continue; }
      break;
    }
    char c = s_[i_];
    if (c == '{') { i_++; return {Tok::Open, "{", 0}; }
    if (c == '}') { i_++; return {Tok::Close, "}", 0}; }
    if (c == '"') {
      // There are no escapes: the string ends at the next quote, or at the end of the text if none
      // follows. The position may then lie one past the end, which the size check at the top of
      // Next allows for.
      size_t j = s_.find('"', i_ + 1);
      if (j == std::string::npos) j = s_.size();
      Tok t{Tok::Str, s_.substr(i_ + 1, j - i_ - 1), 0};
      i_ = j + 1;
      return t;
    }
    // Class identifiers in angle brackets carry nothing the parser needs, so the next token is
    // returned in their place.
    if (c == '<') {  // guid
      size_t j = s_.find('>', i_);
      i_ = (j == std::string::npos) ? s_.size() : j + 1;
      return Next();
    }
    if (isdigit((unsigned char)c) || c == '-' || c == '+' || c == '.') {
      // Model files always write '.' for the decimal point, whatever the user's locale.
      double v = 0;
      if (size_t n = numtext::ReadPrefix(std::string_view(s_).substr(i_), v)) {
        i_ += n;
        return {Tok::Num, "", v};
      }
      // A sign or point that starts no number is dropped, so "-x" gives the word x. Stepping on is
      // what keeps this from looping.
      i_++;
      return Next();
    }
    size_t j = i_;
    while (j < s_.size() && (isalnum((unsigned char)s_[j]) || s_[j] == '_' || s_[j] == '-' || s_[j] == '.')) j++;
    // A character that fits no token is skipped for the same reason.
    if (j == i_) { i_++; return Next(); }
    Tok t{Tok::Word, s_.substr(i_, j - i_), 0};
    i_ = j;
    return t;
  }
  // Reads a token and moves back; the position is the lexer's whole state, so nothing else has to
  // be restored.
  Tok Peek() {
    size_t save = i_;
    Tok t = Next();
    i_ = save;
    return t;
  }

 private:
  void SkipLine() {
    while (i_ < s_.size() && s_[i_] != '\n') i_++;
  }
  // A reference, not a copy: the text must outlive the lexer. LoadFrameTree keeps it in a local
  // for that long.
  const std::string& s_;
  size_t i_;
};

// Thrown from any depth of the parser; LoadFrameTree catches it and hands the text to its caller.
struct ParseError {
  std::string what;
};

struct RawMaterial {
  D3DMATERIAL9 mat;
  std::string texture;
};

// A mesh as the file gives it, before corners are expanded. faces and normalFaces run in parallel
// but index different lists, uv goes by position index, and faceMaterial holds one entry per face.
struct RawMesh {
  std::vector<D3DXVECTOR3> pos;
  std::vector<std::vector<DWORD>> faces;
  std::vector<D3DXVECTOR3> normals;
  std::vector<std::vector<DWORD>> normalFaces;
  std::vector<D3DXVECTOR2> uv;
  std::vector<DWORD> faceMaterial;
  std::vector<RawMaterial> materials;
};

// A recursive descent parser with one method per block. The trees it returns belong to the caller,
// and the frames linked so far are freed when parsing fails.
class Parser {
 public:
  Parser(const std::string& text, IDirect3DDevice9* dev, const std::wstring& folder)
      : lex_(text), dev_(dev), folder_(folder) {}

  D3DXFRAME_EXTENDED* Parse() {
    D3DXFRAME_EXTENDED* first = nullptr;
    D3DXFRAME_EXTENDED* last = nullptr;
    auto append = [&](D3DXFRAME_EXTENDED* f) {
      if (!f) return;
      if (!first) first = f; else last->pFrameSibling = f;
      last = f;
    };
    try {
      for (;;) {
        Tok t = lex_.Next();
        if (t.kind == Tok::End) break;
        if (t.kind != Tok::Word) throw ParseError{"unexpected token at top level"};
        // Templates only describe layouts, and those are built into the methods below.
        if (t.text == "template") { SkipBlockAfterName(); continue; }
        if (t.text == "Frame") { append(ParseFrame()); continue; }
        if (t.text == "Mesh") {
          // A mesh outside any frame gets an unnamed one, so that callers deal with frames alone.
          D3DXFRAME_EXTENDED* f = NewFrame("");
          f->pMeshContainer = ParseMesh();
          append(f);
          continue;
        }
        SkipBlockAfterName();
      }
    } catch (const ParseError&) {
      // Frees the frames already chained, then passes the error on.
      FreeFrameTree(first);
      throw;
    }
    if (!first) throw ParseError{"no frame or mesh in file"};
    // Several top-level frames hang below one unnamed root, as D3DX hands them out.
    if (first->pFrameSibling) {
      D3DXFRAME_EXTENDED* root = NewFrame("");
      root->pFrameFirstChild = first;
      return root;
    }
    return first;
  }

 private:
  std::string OptName() {
    // Peeks first, because the name may be missing and the brace must then stay for the caller's
    // Expect.
    Tok t = lex_.Peek();
    if (t.kind == Tok::Word) { lex_.Next(); return t.text; }
    return std::string();
  }
  void Expect(Tok::Kind k, const char* what) {
    Tok t = lex_.Next();
    if (t.kind != k) throw ParseError{std::string("expected ") + what};
  }
  double Number() {
    Tok t = lex_.Next();
    if (t.kind != Tok::Num) throw ParseError{"expected a number"};
    return t.num;
  }
  DWORD Count(DWORD limit) {
    double v = Number();
    // The check is made on the double, before the cast, so -1 or 5000000000 can't wrap into a
    // believable DWORD. The limit also bounds how much memory a damaged file can ask for.
    if (v < 0 || v > limit) throw ParseError{"count out of range"};
    return (DWORD)v;
  }
  // Counts braces until the opening one is matched: for "a { b } }" the depth goes 1, 2, 1, 0.
  // Braces inside quotes don't count, as the lexer returns them within a string.
  void SkipBlock() {  // after '{'
    int depth = 1;
    while (depth > 0) {
      Tok t = lex_.Next();
      if (t.kind == Tok::End) throw ParseError{"unclosed block"};
      if (t.kind == Tok::Open) depth++;
      if (t.kind == Tok::Close) depth--;
    }
  }
  void SkipBlockAfterName() {
    Tok t = lex_.Next();
    while (t.kind == Tok::Word || t.kind == Tok::Num) t = lex_.Next();
    if (t.kind != Tok::Open) throw ParseError{"expected {"};
    SkipBlock();
  }

  D3DXFRAME_EXTENDED* ParseFrame() {
    std::string name = OptName();
    Expect(Tok::Open, "{ after Frame");
    // Children and meshes are hung on this frame as soon as they are parsed, so freeing it on an
    // error frees them as well. Adding at the tail keeps the file's order.
    D3DXFRAME_EXTENDED* f = NewFrame(name);
    D3DXFRAME_EXTENDED* lastChild = nullptr;
    D3DXMESHCONTAINER* lastMc = nullptr;
    try {
      for (;;) {
        Tok t = lex_.Next();
        if (t.kind == Tok::Close) break;
        if (t.kind == Tok::End) throw ParseError{"unclosed Frame"};
        // A name in braces refers to an object elsewhere in the file; such references are skipped,
        // not resolved.
        if (t.kind == Tok::Open) {  // reference
          SkipBlock();
          continue;
        }
        if (t.kind != Tok::Word) throw ParseError{"unexpected token in Frame"};
        if (t.text == "FrameTransformMatrix") {
          OptName();
          Expect(Tok::Open, "{");
          float m[16];
          // Sixteen numbers row by row, so the translation is in numbers 13 to 15.
          for (float& v : m) v = (float)Number();
          Expect(Tok::Close, "}");
          f->TransformationMatrix = D3DXMATRIX(m);
        } else if (t.text == "Frame") {
          D3DXFRAME_EXTENDED* c = ParseFrame();
          if (!lastChild) f->pFrameFirstChild = c; else lastChild->pFrameSibling = c;
          lastChild = c;
        } else if (t.text == "Mesh") {
          D3DXMESHCONTAINER* mc = ParseMesh();
          if (!lastMc) f->pMeshContainer = mc; else lastMc->pNextMeshContainer = mc;
          lastMc = mc;
        } else {
          SkipBlockAfterName();
        }
      }
    } catch (...) {
      FreeFrameTree(f);
      throw;
    }
    // Done after the loop because the matrix may come anywhere in the block. PartMatrix is the one
    // UpdateFrameMatrices reads; the other copy keeps the pose as loaded.
    f->PartMatrix = f->TransformationMatrix;
    f->OriginalTransformationMatrix = f->TransformationMatrix;
    return f;
  }

  static D3DMATERIAL9 DefaultMaterial() {
    D3DMATERIAL9 m{};
    m.Diffuse = m.Ambient = D3DXCOLOR(0.7f, 0.7f, 0.7f, 1.0f);
    return m;
  }

  RawMaterial ParseMaterialBody() {  // after '{'
    RawMaterial r{};
    D3DMATERIAL9& m = r.mat;
    // The order is fixed by the format: diffuse with alpha, power, then specular and emissive
    // without alpha, which are given 1.
    m.Diffuse.r = (float)Number(); m.Diffuse.g = (float)Number();
    m.Diffuse.b = (float)Number(); m.Diffuse.a = (float)Number();
    m.Power = (float)Number();
    m.Specular.r = (float)Number(); m.Specular.g = (float)Number(); m.Specular.b = (float)Number();
    m.Specular.a = 1.0f;
    m.Emissive.r = (float)Number(); m.Emissive.g = (float)Number(); m.Emissive.b = (float)Number();
    m.Emissive.a = 1.0f;
    // .x materials carry no ambient colour: a third of the diffuse one keeps shaded sides readable
    // under the scene's bright lights.
    m.Ambient = D3DXCOLOR(m.Diffuse.r * 0.35f, m.Diffuse.g * 0.35f, m.Diffuse.b * 0.35f, m.Diffuse.a);
    for (;;) {
      Tok t = lex_.Next();
      if (t.kind == Tok::Close) break;
      if (t.kind == Tok::End) throw ParseError{"unclosed Material"};
      // Both spellings are accepted.
      if (t.kind == Tok::Word && (t.text == "TextureFilename" || t.text == "TextureFileName")) {
        OptName();
        Expect(Tok::Open, "{");
        Tok s = lex_.Next();
        // Anything but a quoted name leaves the material untextured.
        if (s.kind == Tok::Str) r.texture = s.text;
        Expect(Tok::Close, "}");
      } else if (t.kind == Tok::Open) {
        SkipBlock();
      } else if (t.kind == Tok::Word) {
        SkipBlockAfterName();
      }
    }
    return r;
  }

  // Reads the lists and checks position and normal indices on the way, so that BuildContainer can
  // use them without checking again.
  D3DXMESHCONTAINER* ParseMesh() {
    std::string name = OptName();
    Expect(Tok::Open, "{ after Mesh");
    RawMesh raw;
    const DWORD kMax = 4000000;
    // Positions come first, then the faces; the counts must be read in this order.
    DWORD nv = Count(kMax);
    raw.pos.resize(nv);
    for (auto& p : raw.pos) { p.x = (float)Number(); p.y = (float)Number(); p.z = (float)Number(); }
    DWORD nf = Count(kMax);
    raw.faces.resize(nf);
    for (auto& f : raw.faces) {
      DWORD n = Count(64);
      f.resize(n);
      for (auto& i : f) {
        i = Count(kMax);
        if (i >= nv) throw ParseError{"face index out of range"};
      }
    }
    // The optional blocks may follow in any order, and unknown ones are skipped.
    for (;;) {
      Tok t = lex_.Next();
      if (t.kind == Tok::Close) break;
      if (t.kind == Tok::End) throw ParseError{"unclosed Mesh"};
      if (t.kind == Tok::Open) { SkipBlock(); continue; }
      if (t.kind != Tok::Word) throw ParseError{"unexpected token in Mesh"};
      if (t.text == "MeshNormals") {
        OptName();
        Expect(Tok::Open, "{");
        DWORD nn = Count(kMax);
        raw.normals.resize(nn);
        for (auto& n : raw.normals) { n.x = (float)Number(); n.y = (float)Number(); n.z = (float)Number(); }
        DWORD nnf = Count(kMax);
        raw.normalFaces.resize(nnf);
        for (auto& f : raw.normalFaces) {
          // The corner count here may differ from that of the face itself; BuildContainer compares
          // the two.
          DWORD n = Count(64);
          f.resize(n);
          for (auto& i : f) {
            i = Count(kMax);
            if (i >= nn) throw ParseError{"normal index out of range"};
          }
        }
        Expect(Tok::Close, "}");
      } else if (t.text == "MeshTextureCoords") {
        OptName();
        Expect(Tok::Open, "{");
        DWORD n = Count(kMax);
        raw.uv.resize(n);
        for (auto& u : raw.uv) { u.x = (float)Number(); u.y = (float)Number(); }
        Expect(Tok::Close, "}");
      } else if (t.text == "MeshMaterialList") {
        OptName();
        Expect(Tok::Open, "{");
        DWORD nm = Count(4096);
        DWORD ni = Count(kMax);
        raw.faceMaterial.resize(ni);
        for (auto& m : raw.faceMaterial) {
          m = Count(kMax);
          // With a material count of 0 there is nothing to check against; BuildContainer then
          // falls back to material 0.
          if (nm && m >= nm) throw ParseError{"material index out of range"};
        }
        for (;;) {
          Tok u = lex_.Next();
          if (u.kind == Tok::Close) break;
          if (u.kind == Tok::End) throw ParseError{"unclosed MeshMaterialList"};
          if (u.kind == Tok::Word && u.text == "Material") {
            OptName();
            Expect(Tok::Open, "{");
            // Only materials written out in the list are kept; those given by reference are
            // skipped below.
            raw.materials.push_back(ParseMaterialBody());
          } else if (u.kind == Tok::Open) {
            SkipBlock();
          } else if (u.kind == Tok::Word) {
            SkipBlockAfterName();
          }
        }
      } else {
        SkipBlockAfterName();
      }
    }
    return BuildContainer(name, raw);
  }

  D3DXMESHCONTAINER* BuildContainer(const std::string& name, RawMesh& raw) {
    // One grey material at least, so that material 0 exists for the fallback in matOf.
    if (raw.materials.empty()) raw.materials.push_back({DefaultMaterial(), ""});
    // Expand every face corner into its own vertex (flat or given normals, per-corner data).
    struct V { D3DXVECTOR3 p, n; D3DXVECTOR2 t; };
    std::vector<V> verts;
    std::vector<DWORD> idx;
    std::vector<DWORD> attr;
    std::vector<DWORD> order(raw.faces.size());
    for (size_t i = 0; i < order.size(); i++) order[i] = (DWORD)i;
    auto matOf = [&](size_t f) -> DWORD {
      // No list means material 0. A list shorter than the faces repeats its last entry: {2} on ten
      // faces gives 2 for them all. An index without a material behind it falls back to 0.
      if (raw.faceMaterial.empty()) return 0;
      DWORD m = f < raw.faceMaterial.size() ? raw.faceMaterial[f] : raw.faceMaterial.back();
      return m < raw.materials.size() ? m : 0;
    };
    // Brings faces of one material together, which the attribute table below needs. The stable
    // sort keeps the file's order within each material.
    std::stable_sort(order.begin(), order.end(), [&](DWORD a, DWORD b) { return matOf(a) < matOf(b); });
    for (DWORD f : order) {
      const auto& face = raw.faces[f];
      // Fewer than three corners make no triangle, and a normal couldn't be computed.
      if (face.size() < 3) continue;
      D3DXVECTOR3 e1 = raw.pos[face[1]] - raw.pos[face[0]];
      D3DXVECTOR3 e2 = raw.pos[face[2]] - raw.pos[face[0]];
      D3DXVECTOR3 fn;
      // The flat normal comes from the first three corners and serves those faces that have no
      // usable normals of their own.
      D3DXVec3Cross(&fn, &e1, &e2);
      D3DXVec3Normalize(&fn, &fn);
      // Given normals are used only if the face has one for each corner.
      bool haveN = f < raw.normalFaces.size() && raw.normalFaces[f].size() == face.size();
      DWORD base = (DWORD)verts.size();
      for (size_t k = 0; k < face.size(); k++) {
        V v;
        v.p = raw.pos[face[k]];
        v.n = haveN ? raw.normals[raw.normalFaces[f][k]] : fn;
        // Texture coordinates weren't checked while reading, so an index past their end gets
        // (0,0).
        v.t = face[k] < raw.uv.size() ? raw.uv[face[k]] : D3DXVECTOR2(0, 0);
        verts.push_back(v);
      }
      // A quad becomes (0,1,2) and (0,2,3), counted from base; n corners give n - 2 triangles,
      // each with its own material entry.
      for (size_t k = 1; k + 1 < face.size(); k++) {  // fan
        idx.push_back(base);
        idx.push_back(base + (DWORD)k);
        idx.push_back(base + (DWORD)k + 1);
        attr.push_back(matOf(f));
      }
    }
    auto* mc = new D3DXMESHCONTAINER_EXTENDED();
    // Clears just the inherited part. The link to the next container must start null, since
    // ParseFrame and FreeContainer follow it.
    memset(static_cast<D3DXMESHCONTAINER*>(mc), 0, sizeof(D3DXMESHCONTAINER));
    mc->Name = DupName(name);
    // Positions and triangles are also kept in ordinary memory, and are filled even when there is
    // no device.
    mc->pPositions = new std::vector<D3DXVECTOR3>();
    mc->pIndices = new std::vector<DWORD>(idx);
    for (auto& v : verts) mc->pPositions->push_back(v.p);
    mc->NumMaterials = (DWORD)raw.materials.size();
    mc->pMaterials = new D3DXMATERIAL[mc->NumMaterials];
    mc->ppTextures = new IDirect3DTexture9*[mc->NumMaterials];
    for (DWORD i = 0; i < mc->NumMaterials; i++) {
      mc->pMaterials[i].MatD3D = raw.materials[i].mat;
      mc->pMaterials[i].pTextureFilename = raw.materials[i].texture.empty() ? nullptr : DupName(raw.materials[i].texture);
      mc->ppTextures[i] = nullptr;
      if (dev_ && !raw.materials[i].texture.empty()) {
        // Texture names are taken relative to the model's folder. A texture that can't be loaded
        // stays null and the material is drawn in its plain colour.
        std::wstring tp = folder_ + Widen(raw.materials[i].texture);
        if (FAILED(D3DXCreateTextureFromFileW(dev_, tp.c_str(), &mc->ppTextures[i]))) mc->ppTextures[i] = nullptr;
      }
    }
    mc->MeshData.Type = D3DXMESHTYPE_MESH;
    // Without a device or triangles the mesh stays null, and DrawFrameTree passes over such a
    // container.
    if (dev_ && !idx.empty()) {
      DWORD nfaces = (DWORD)idx.size() / 3;
      // Decides the index size: up to 65535 vertices fit 16-bit indices, more need 32 bits.
      bool big = verts.size() > 65535;
      ID3DXMesh* mesh = nullptr;
      if (SUCCEEDED(D3DXCreateMeshFVF(nfaces, (DWORD)verts.size(), D3DXMESH_MANAGED | (big ? D3DXMESH_32BIT : 0),
                                      kMeshFVF, dev_, &mesh))) {
        void* p = nullptr;
        if (SUCCEEDED(mesh->LockVertexBuffer(0, &p))) {
          // Copies the structures as they are, so the members of V must stay in the order and size
          // that kMeshFVF describes.
          memcpy(p, verts.data(), verts.size() * sizeof(V));
          mesh->UnlockVertexBuffer();
        }
        if (SUCCEEDED(mesh->LockIndexBuffer(0, &p))) {
          if (big) {
            memcpy(p, idx.data(), idx.size() * 4);
          } else {
            WORD* w = (WORD*)p;
            // No index loses bits here, as each is below the vertex count.
            for (size_t i = 0; i < idx.size(); i++) w[i] = (WORD)idx[i];
          }
          mesh->UnlockIndexBuffer();
        }
        DWORD* a = nullptr;
        if (SUCCEEDED(mesh->LockAttributeBuffer(0, &a))) {
          memcpy(a, attr.data(), attr.size() * 4);
          mesh->UnlockAttributeBuffer();
        }
        std::vector<D3DXATTRIBUTERANGE> table;
        for (DWORD f = 0; f < nfaces; f++) {
          // A new range starts wherever the material changes: attributes {0,0,1} give material 0
          // from face 0 with two faces and material 1 from face 2 with one. The vertex range is
          // simply the whole buffer.
          if (table.empty() || table.back().AttribId != attr[f]) {
            D3DXATTRIBUTERANGE r{};
            r.AttribId = attr[f];
            r.FaceStart = f;
            r.VertexStart = 0;
            r.VertexCount = (DWORD)verts.size();
            table.push_back(r);
          }
          table.back().FaceCount++;
        }
        // DrawSubset finds its triangles through this table, so it has to match the sorted index
        // buffer.
        mesh->SetAttributeTable(table.data(), (DWORD)table.size());
        mc->MeshData.pMesh = mesh;
      }
    }
    return mc;
  }

  Lexer lex_;
  IDirect3DDevice9* dev_;
  std::wstring folder_;
};

}  // namespace

char* DupName(const std::string& s) {
  // Allocated with new[] including the closing zero; whoever owns the copy frees it with delete[],
  // as the free functions below do.
  char* p = new char[s.size() + 1];
  memcpy(p, s.c_str(), s.size() + 1);
  return p;
}

std::wstring Widen(const std::string& s) {
  // The conversion call treats a length of zero as an error, so empty text is answered here.
  if (s.empty()) return std::wstring();
  // The first call measures, the second converts. The length is passed explicitly, so no closing
  // zero is counted into the result.
  int n = MultiByteToWideChar(CP_ACP, 0, s.c_str(), (int)s.size(), nullptr, 0);
  std::wstring w((size_t)n, L'\0');
  MultiByteToWideChar(CP_ACP, 0, s.c_str(), (int)s.size(), &w[0], n);
  return w;
}

std::string Narrow(const std::wstring& w) {
  if (w.empty()) return std::string();
  // As in Widen, but characters missing from the system's code page are replaced, so a round trip
  // may change the text.
  int n = WideCharToMultiByte(CP_ACP, 0, w.c_str(), (int)w.size(), nullptr, 0, nullptr, nullptr);
  std::string s((size_t)n, '\0');
  WideCharToMultiByte(CP_ACP, 0, w.c_str(), (int)w.size(), &s[0], n, nullptr, nullptr);
  return s;
}

D3DXFRAME_EXTENDED* NewFrame(const std::string& name) {
  auto* f = new D3DXFRAME_EXTENDED();
  // Clears the whole structure byte by byte, so it must hold plain data only; a string or vector
  // member would be wrecked.
  memset(static_cast<void*>(f), 0, sizeof(*f));
  f->Name = name.empty() ? nullptr : DupName(name);
  D3DXMatrixIdentity(&f->TransformationMatrix);
  D3DXMatrixIdentity(&f->CombinedTransformationMatrix);
  D3DXMatrixIdentity(&f->OriginalTransformationMatrix);
  D3DXMatrixIdentity(&f->PartMatrix);
  // DrawFrameTree skips frames where this is 0, together with their children.
  f->bVisible = 1;
  return f;
}

// Returns a tree that the caller owns and frees with FreeFrameTree, or null with the reason in
// error if that was passed. With a null device the frames and positions load, but no meshes or
// textures.
D3DXFRAME_EXTENDED* LoadFrameTree(IDirect3DDevice9* dev, const wchar_t* path, std::string* error) {
  if (!path || !*path) {
    if (error) *error = "no file name";
    return nullptr;
  }
  FILE* fp = _wfopen(path, L"rb");
  if (!fp) {
    if (error) *error = "cannot open file";
    return nullptr;
  }
  std::string text;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, fp)) > 0) {
    text.append(buf, n);
    // Stops reading once the text has grown past 64 MB.
    if (text.size() > (64u << 20)) break;
  }
  fclose(fp);
  // A header such as "xof 0303txt 0032" has the format at position 8. The length is tested before
  // that comparison, which would throw on a text shorter than 8.
  if (text.compare(0, 4, "xof ") != 0 || text.size() < 16 || text.compare(8, 3, "txt") != 0) {
    if (error) *error = "not a text .x file";
    return nullptr;
  }
  // Parsing starts on the second line. Without a line break the body is empty and the parser
  // reports that it found no frame or mesh.
  size_t nl = text.find('\n');
  std::string body = nl == std::string::npos ? std::string() : text.substr(nl + 1);
  std::wstring folder(path);
  size_t slash = folder.find_last_of(L"\\/");
  // Keeps the final slash, so texture names can be appended directly. A bare file name gives an
  // empty folder, which means the current directory.
  folder = slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash + 1);
  // Errors end here as a null result and a text, so callers needn't catch them.
  try {
    Parser p(body, dev, folder);
    return p.Parse();
  } catch (const ParseError& e) {
    if (error) *error = e.what;
    return nullptr;
  } catch (const std::bad_alloc&) {
    if (error) *error = "out of memory";
    return nullptr;
  }
}

static void FreeContainer(D3DXMESHCONTAINER* m) {
  while (m) {
    // Read before the container is deleted below.
    D3DXMESHCONTAINER* next = m->pNextMeshContainer;
    auto* mc = static_cast<D3DXMESHCONTAINER_EXTENDED*>(m);
    delete[] mc->Name;
    if (mc->MeshData.pMesh) mc->MeshData.pMesh->Release();
    for (DWORD i = 0; i < mc->NumMaterials; i++) {
      delete[] mc->pMaterials[i].pTextureFilename;
      // Gives up the reference obtained when the texture was loaded.
      if (mc->ppTextures && mc->ppTextures[i]) mc->ppTextures[i]->Release();
    }
    delete[] mc->pMaterials;
    delete[] mc->ppTextures;
    delete mc->pPositions;
    delete mc->pIndices;
    delete mc;
    m = next;
  }
}

void FreeFrameTree(D3DXFRAME_EXTENDED* root) {
  while (root) {
    // Siblings are followed by the loop and children by recursion, so the stack grows with the
    // depth of the tree, not with its width. The link is saved before its frame is deleted.
    D3DXFRAME_EXTENDED* sib = static_cast<D3DXFRAME_EXTENDED*>(root->pFrameSibling);
    FreeFrameTree(static_cast<D3DXFRAME_EXTENDED*>(root->pFrameFirstChild));
    FreeContainer(root->pMeshContainer);
    delete[] root->Name;
    delete root;
    root = sib;
  }
}

D3DXFRAME_EXTENDED* FindFrame(D3DXFRAME_EXTENDED* f, const char* name) {
  for (; f; f = static_cast<D3DXFRAME_EXTENDED*>(f->pFrameSibling)) {
    // Depth first in file order, ignoring case, so the first of several equal names is found.
    // Unnamed frames have a null name and are passed over, though their children are searched.
    if (f->Name && name && _stricmp(f->Name, name) == 0) return f;
    if (D3DXFRAME_EXTENDED* c = FindFrame(static_cast<D3DXFRAME_EXTENDED*>(f->pFrameFirstChild), name)) return c;
  }
  return nullptr;
}

void UpdateFrameMatrices(D3DXFRAME_EXTENDED* f, const D3DXMATRIX* parent) {
  for (; f; f = static_cast<D3DXFRAME_EXTENDED*>(f->pFrameSibling)) {
    // The frame's own matrix applies first, then the parent's. Run this after changing any
    // PartMatrix and before drawing, because DrawFrameTree reads only the combined matrices.
    if (parent)
      f->CombinedTransformationMatrix = f->PartMatrix * *parent;
    else
      f->CombinedTransformationMatrix = f->PartMatrix;
    // Children come after their parent's result is ready, since they build on it; all siblings
    // share the same parent matrix.
    UpdateFrameMatrices(static_cast<D3DXFRAME_EXTENDED*>(f->pFrameFirstChild), &f->CombinedTransformationMatrix);
  }
}
