/*
 * Stores the canonical commands as a packed byte stream and unpacks them on reading. push_back()
 * writes just what differs from the command before, and rarely changing state goes into a table of
 * shared contexts, so a record means something only after the ones before it. decodeNext() replays
 * records into a Reader, and read() starts it from a checkpoint where needed. Writer and reader
 * must predict the same values bit for bit and keep the same field order, so push_back() and
 * decodeNext() have to change together.
 */
#include "nc/interp.h"
#include <cstdint>
#include <cstring>

namespace nc {

namespace {

// Record layout: a 16-bit header, then only what the header says changed.
enum : unsigned {
    kKindMask = 0x1F,
    kBlockStart = 1u << 5,
    kLine = 1u << 6,
    kBlockN = 1u << 7,
    kEndShift = 8,             // 2 bits per axis: 0 as the start, 1 float, 2 double
    kContext = 1u << 14,
    kExtra = 1u << 15,
};
enum : unsigned {
    kFeed = 1u << 0,
    kModalFeed = 1u << 1,
    kSpindle = 1u << 2,
    kModalSpindle = 1u << 3,
    kCenter = 1u << 4,
    kInts = 1u << 5,
    kValue = 1u << 6,
    kStart = 1u << 7,
};

// Compares bits, not values: 0.0 and -0.0 differ, and a NaN equals itself, so what is read back is
// exactly what was written.
bool same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool same(const Vec3& a, const Vec3& b) { return same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z); }

// 0: equal to base, 1: exactly a float, 2: a double.
unsigned coordCode(double v, double base) {
    if (same(v, base)) return 0;
    // The range check keeps the conversion to float from overflowing; infinities and NaN fail it
    // and go out as doubles. 0.5 takes 4 bytes, 0.1 takes 8 because its float differs.
    if (std::fabs(v) < 1e30) {
        float f = float(v);
        if (same(double(f), v)) return 1;
    }
    return 2;
}

struct Writer {
    unsigned char* p;
    void byte(unsigned v) { *p++ = (unsigned char)v; }
    void varint(uint64_t v) {
        while (v >= 0x80) { *p++ = (unsigned char)(v | 0x80); v >>= 7; }
        *p++ = (unsigned char)v;
    }
    // Zigzag: the sign goes to the lowest bit so small negative steps stay short, -1 as 1, 1 as 2,
    // -2 as 3.
    void svarint(int64_t v) { varint((uint64_t(v) << 1) ^ uint64_t(v >> 63)); }
    void f64(double v) { std::memcpy(p, &v, 8); p += 8; }
    void coord(unsigned code, double v) {
        if (code == 1) { float f = float(v); std::memcpy(p, &f, 4); p += 4; }
        else if (code == 2) f64(v);
    }
};

struct Cursor {
    const unsigned char* p;
    unsigned byte() { return *p++; }
    uint64_t varint() {
        uint64_t v = 0;
        int shift = 0;
        for (;;) {
            unsigned b = *p++;
            v |= uint64_t(b & 0x7F) << shift;
            if (b < 0x80) return v;
            shift += 7;
        }
    }
    int64_t svarint() { uint64_t u = varint(); return int64_t(u >> 1) ^ -int64_t(u & 1); }
    double f64() { double v; std::memcpy(&v, p, 8); p += 8; return v; }
    double coord(unsigned code, double base) {
        if (code == 1) { float f; std::memcpy(&f, p, 4); p += 4; return double(f); }
        if (code == 2) return f64();
        return base;
    }
};

// Moves a record that might not fit to the start of the next chunk, so none is split. With chunks
// of 1000 and records up to 100, position 900 stays and 950 becomes 1000. Writer and reader must
// both apply it.
size_t nextRecord(size_t pos, size_t chunk, size_t maxRecord) {
    return pos % chunk > chunk - maxRecord ? (pos / chunk + 1) * chunk : pos;
}

uint64_t bits(double v) {
    uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    return u;
}

void mix(uint64_t& h, uint64_t v) {
    h = (h ^ v) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
}

// Going through uint32_t keeps a negative b from filling the upper half with ones.
uint64_t pair(int a, int b) { return uint64_t(uint32_t(a)) << 32 | uint32_t(b); }

} // namespace

bool CommandList::Context::operator==(const Context& o) const {
    return modal == o.modal && same(offset, o.offset) && same(spindleLimit, o.spindleLimit) && program == o.program &&
           plane == o.plane && css == o.css && feedMode == o.feedMode;
}

// Equal contexts must give equal hashes. feed and spindleS are absent because contextOf() zeroes
// them; a compared field missing here costs extra comparisons, not wrong matches.
unsigned long long CommandList::Context::hash() const {
    const ModalState& m = modal;
    uint64_t h = 0;
    mix(h, pair(m.motion, m.plane));
    mix(h, pair(m.units, m.comp));
    mix(h, pair(m.workOffset, m.lengthComp));
    mix(h, pair(m.lengthOffset, m.returnLevel));
    mix(h, pair(m.spindleDir, m.tool));
    mix(h, pair(m.toolOffset, m.lastM));
    mix(h, pair(int(m.feedMode) | (m.absolute ? 4 : 0) | (m.css ? 8 : 0) | (m.coolant ? 16 : 0), program));
    mix(h, pair(int(feedMode) | css << 2 | plane << 3, 0));
    mix(h, bits(m.spindleLimit));
    mix(h, bits(spindleLimit));
    mix(h, bits(offset.x));
    mix(h, bits(offset.y));
    mix(h, bits(offset.z));
    return h;
}

// Every distinct context is stored once, however far apart its uses are.
unsigned CommandList::contextOf(const Command& c, const ModalState& m) {
    Context k;
    k.modal = m;
    // Feed and speed have their own record fields; left in, they would make a new context for each
    // value.
    k.modal.feed = 0;
    k.modal.spindleS = 0;
    k.offset = c.offset;
    k.spindleLimit = c.spindleLimit;
    k.program = c.program;
    k.plane = c.plane;
    k.css = c.css ? 1 : 0;
    k.feedMode = c.feedMode;
    // programs move between a few states: try the ones used last before hashing
    for (unsigned r : recent_)
        if (r < contexts_.size() && contexts_[r] == k) return r;
    unsigned found = lookup(k);
    // Shifts the recent list by one and drops the oldest; copying from the back keeps the
    // overlapping entries intact.
    std::copy_backward(recent_, recent_ + 3, recent_ + 4);
    recent_[0] = found;
    return found;
}

unsigned CommandList::lookup(const Context& k) {
    // Keeps at least half the slots free, so the probing below ends. The size stays a power of two
    // for the mask: 64 slots hold 32 contexts, and a lookup with 32 stored grows the table to 128.
    if (contextIndex_.size() < 2 * (contexts_.size() + 1)) {
        std::vector<std::pair<unsigned long long, unsigned>> grown(std::max<size_t>(64, contextIndex_.size() * 2));
        for (const auto& e : contextIndex_) {
            if (!e.second) continue;
            size_t i = size_t(e.first) & (grown.size() - 1);
            while (grown[i].second) i = (i + 1) & (grown.size() - 1);
            grown[i] = e;
        }
        contextIndex_.swap(grown);
    }
    uint64_t h = k.hash();
    size_t mask = contextIndex_.size() - 1;
    for (size_t i = size_t(h) & mask;; i = (i + 1) & mask) {
        auto& e = contextIndex_[i];
        if (!e.second) {
            contexts_.push_back(k);
            // The slot holds the index plus one, since 0 marks a free slot.
            e = {h, unsigned(contexts_.size())};
            return unsigned(contexts_.size() - 1);
        }
        if (e.first == h && contexts_[e.second - 1] == k) return e.second - 1;
    }
}

void CommandList::push_back(const Command& c, const ModalState& m) {
    // A checkpoint is the state before record i, so read() can resume there without the earlier
    // records.
    if (count_ % kCheckpointEvery == 0) checkpoints_.push_back(last_);
    size_t pos = nextRecord(last_.pos, kChunk, kMaxRecord);
    if (pos / kChunk >= chunks_.size()) chunks_.emplace_back(kChunk);
    unsigned char* base = chunks_[pos / kChunk].data() + pos % kChunk;
    const Command& prev = last_.cmd;
    const ModalState& pm = last_.modal;

    unsigned ctx = contextOf(c, m);
    // The start is predicted from the previous end. If the offset changed, the same machine point
    // is expressed in the new one: end 10 with offset 5 starts at 7 under offset 8.
    Vec3 start = same(contexts_[ctx].offset, prev.offset) ? prev.end : (prev.end + prev.offset) - c.offset;
    bool first = count_ == 0;
    unsigned h = unsigned(c.kind) & kKindMask, x = 0;
    if (first || c.seq != lastSeq_) h |= kBlockStart;
    if (c.line != prev.line) h |= kLine;
    if (c.blockN != prev.blockN) h |= kBlockN;
    if (first || ctx != lastContext_) h |= kContext;
    if (first || !same(start, c.start)) { x |= kStart; start = c.start; }
    unsigned ec[3];
    for (int a = 0; a < 3; ++a) { ec[a] = coordCode(c.end[a], start[a]); h |= ec[a] << (kEndShift + 2 * a); }
    if (!same(c.feed, prev.feed)) x |= kFeed;
    if (!same(m.feed, pm.feed)) x |= kModalFeed;
    if (!same(c.spindleS, prev.spindleS)) x |= kSpindle;
    if (!same(m.spindleS, pm.spindleS)) x |= kModalSpindle;
    unsigned cc[3] = {0, 0, 0};
    for (int a = 0; a < 3; ++a) cc[a] = coordCode(c.center[a], start[a]);
    if (cc[0] | cc[1] | cc[2]) x |= kCenter;
    if (c.ival || c.ival2) x |= kInts;
    if (!same(c.value, 0.0)) x |= kValue;
    if (x) h |= kExtra;

    // This order of fields is the format decodeNext() reads. Writer checks no bounds, so a new
    // field also has to fit within kMaxRecord.
    Writer w{base};
    w.byte(h & 0xFF);
    w.byte(h >> 8);
    if (x) w.byte(x);
    if (h & kLine) w.svarint(int64_t(c.line) - prev.line);
    if (h & kBlockN) w.svarint(int64_t(c.blockN) - prev.blockN);
    if (h & kContext) w.varint(ctx);
    if (x & kStart) { w.f64(c.start.x); w.f64(c.start.y); w.f64(c.start.z); }
    for (int a = 0; a < 3; ++a) w.coord(ec[a], c.end[a]);
    if (x & kFeed) w.f64(c.feed);
    if (x & kModalFeed) w.f64(m.feed);
    if (x & kSpindle) w.f64(c.spindleS);
    if (x & kModalSpindle) w.f64(m.spindleS);
    if (x & kCenter) {
        w.byte(cc[0] | cc[1] << 2 | cc[2] << 4);
        for (int a = 0; a < 3; ++a) w.coord(cc[a], c.center[a]);
    }
    if (x & kInts) { w.svarint(c.ival); w.svarint(c.ival2); }
    if (x & kValue) w.f64(c.value);

    // A reader can only count block starts, so the kept seq is that count: blocks 5, 5, 9 read
    // back as k, k, k+1.
    long seq = prev.seq + ((h & kBlockStart) ? 1 : 0);
    last_.cmd = c;
    last_.cmd.seq = seq;
    last_.modal = m;
    last_.index = count_;
    last_.pos = pos + size_t(w.p - base);
    lastSeq_ = c.seq;
    lastContext_ = ctx;
    ++count_;
}

void CommandList::decodeNext(Reader& r) const {
    size_t pos = nextRecord(r.pos, kChunk, kMaxRecord);
    const unsigned char* base = chunks_[pos / kChunk].data() + pos % kChunk;
    Cursor in{base};
    Command& c = r.cmd;
    unsigned h = in.byte();
    h |= in.byte() << 8;
    unsigned x = (h & kExtra) ? in.byte() : 0;
    if (h & kLine) c.line = int(c.line + in.svarint());
    if (h & kBlockN) c.blockN = int(c.blockN + in.svarint());
    const Context* ctx = nullptr;
    // A context carries zero for feed and speed, so the running values are saved around the copy.
    if (h & kContext) {
        ctx = &contexts_[size_t(in.varint())];
        double feed = r.modal.feed, s = r.modal.spindleS;
        r.modal = ctx->modal;
        r.modal.feed = feed;
        r.modal.spindleS = s;
    }
    Vec3 start;
    if (x & kStart) {
        start.x = in.f64(); start.y = in.f64(); start.z = in.f64();
    } else if (!ctx || same(ctx->offset, c.offset)) {
        start = c.end;
    } else {
        start = (c.end + c.offset) - ctx->offset;
    }
    // The offset may change only now: the start above still needed the old one.
    if (ctx) {
        c.offset = ctx->offset;
        c.spindleLimit = ctx->spindleLimit;
        c.program = ctx->program;
        c.plane = ctx->plane;
        c.css = ctx->css != 0;
        c.feedMode = ctx->feedMode;
    }
    c.kind = Cmd(h & kKindMask);
    c.start = start;
    for (int a = 0; a < 3; ++a) c.end[a] = in.coord((h >> (kEndShift + 2 * a)) & 3, start[a]);
    if (x & kFeed) c.feed = in.f64();
    if (x & kModalFeed) r.modal.feed = in.f64();
    if (x & kSpindle) c.spindleS = in.f64();
    if (x & kModalSpindle) r.modal.spindleS = in.f64();
    if (x & kCenter) {
        unsigned m = in.byte();
        for (int a = 0; a < 3; ++a) c.center[a] = in.coord((m >> (2 * a)) & 3, start[a]);
    } else {
        c.center = start;
    }
    if (x & kInts) { c.ival = int(in.svarint()); c.ival2 = int(in.svarint()); }
    else { c.ival = 0; c.ival2 = 0; }
    c.value = (x & kValue) ? in.f64() : 0.0;
    if (h & kBlockStart) ++c.seq;
    ++r.index;
    r.pos = pos + size_t(in.p - base);
}

// The reference points into r, so the next read with the same reader overwrites it.
const Command& CommandList::read(Reader& r, size_t i) const {
    if (r.index == i) return r.cmd;
    // Going forward is used over a short gap; a fresh reader, a step back or a longer gap restarts
    // from the checkpoint. i must be below the number of commands stored.
    bool ahead = r.index != size_t(-1) && r.index < i && i - r.index <= kCheckpointEvery;
    if (!ahead) r = checkpoints_[i / kCheckpointEvery];
    while (r.index != i) decodeNext(r);
    return r.cmd;
}

// Decodes from a checkpoint on every call; loops do better with read() and one Reader.
Command CommandList::operator[](size_t i) const {
    Reader r;
    return read(r, i);
}

ModalState CommandList::modalAfter(size_t i) const {
    Reader r;
    read(r, i);
    return r.modal;
}

size_t CommandList::bytesHeld() const {
    return chunks_.size() * kChunk + contexts_.capacity() * sizeof(Context) +
           contextIndex_.capacity() * sizeof(contextIndex_[0]) + checkpoints_.capacity() * sizeof(Reader);
}

} // namespace nc
