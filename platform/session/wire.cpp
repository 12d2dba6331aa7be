// Encoding and checking of session packets; every field of a received packet is validated here.
#include "platform/session/wire.h"

#include <cstring>

namespace session::wire {
namespace {

// Turns a Packet into one frame of bytes and back. A frame is a 16-byte header, a 48-byte fixed
// part, then the class name, title and memory block with no padding between them. Encode writes it
// in one go; Decode checks the header through ParseHeader, then the body through DecodeBody, and
// each stops at the first fault. Numbers travel in the machine's own byte order, so both ends must
// share it, and the order of fields in Encode must match that of the readers.
template <typename T>
void put(std::vector<uint8_t>& out, T v) {
    uint8_t b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    out.insert(out.end(), b, b + sizeof(T));
}

// Checks no bounds: the caller must know that sizeof(T) bytes are left. It moves p past the value,
// so the order of calls is the layout. The copy through memcpy allows for an unaligned p.
template <typename T>
T get(const uint8_t*& p) {
    T v;
    std::memcpy(&v, p, sizeof(T));
    p += sizeof(T);
    return v;
}

// The value may be any 16-bit number cast to Kind, such as 7, which matches no case and gives
// false. A new Kind must be added here, or its packets are refused as unknown.
bool known(Kind k) {
    switch (k) {
    case Kind::Ping: case Kind::Find: case Kind::Send: case Kind::Post: case Kind::Show:
    case Kind::Activate: case Kind::Answer: case Kind::Refused:
        return true;
    }
    return false;
}

bool valid_name(const std::string& s) { return s.size() <= kMaxName && s.find('\0') == std::string::npos; }

}  // namespace

std::vector<uint8_t> Encode(const Packet& p) {
    std::vector<uint8_t> out;
    // Counts all that follows the header: a 3-byte class, a 5-byte title and no block give 48 + 3
    // + 5 = 56, in a frame of 72 bytes. No limit is checked here; a packet that is too large is
    // refused when it is parsed.
    uint32_t body = kFixedSize + p.cls.size() + p.title.size() + p.block.size();
    out.reserve(kHeaderSize + body);
    put<uint32_t>(out, kMagic);
    put<uint16_t>(out, kVersion);
    put<uint16_t>(out, static_cast<uint16_t>(p.kind));
    put<uint32_t>(out, body);
    // Fills the header from 12 bytes up to kHeaderSize; ParseHeader does not look at it.
    put<uint32_t>(out, 0);
    put<uint16_t>(out, p.hwnd);
    put<uint16_t>(out, p.wparam);
    put<uint32_t>(out, p.msg);
    put<int64_t>(out, p.lparam);
    put<int64_t>(out, p.value);
    put<uint32_t>(out, p.flags);
    put<uint32_t>(out, p.offset);
    put<uint32_t>(out, p.cls.size());
    put<uint32_t>(out, p.title.size());
    put<uint32_t>(out, p.block.size());
    // Fills the fixed part from 44 bytes up to kFixedSize; DecodeBody reads past it.
    put<uint32_t>(out, 0);
    out.insert(out.end(), p.cls.begin(), p.cls.end());
    out.insert(out.end(), p.title.begin(), p.title.end());
    out.insert(out.end(), p.block.begin(), p.block.end());
    return out;
}

// The caller must supply a whole header of kHeaderSize bytes, as the fields are read before any
// check. On failure *out is left untouched.
bool ParseHeader(const uint8_t* bytes, Header* out, std::string* why, Refusal* refusal) {
    const uint8_t* p = bytes;
    uint32_t magic = get<uint32_t>(p);
    uint16_t version = get<uint16_t>(p);
    uint16_t kind = get<uint16_t>(p);
    uint32_t length = get<uint32_t>(p);
    auto fail = [&](const char* reason, Refusal r) {
        if (why) *why = reason;
        if (refusal) *refusal = r;
        return false;
    };
    if (magic != kMagic) return fail("not a session packet", Refusal::Malformed);
    if (version != kVersion) return fail("unsupported protocol version", Refusal::Version);
    if (!known(static_cast<Kind>(kind))) return fail("unknown request", Refusal::Malformed);
    if (length < kFixedSize || length > kMaxBody) return fail("bad packet size", Refusal::Size);
    out->version = version;
    out->kind = static_cast<Kind>(kind);
    out->length = length;
    return true;
}

std::optional<Packet> DecodeBody(Kind kind, const uint8_t* body, size_t size, std::string* why) {
    auto fail = [&](const char* reason) -> std::optional<Packet> {
        if (why) *why = reason;
        return std::nullopt;
    };
    if (size < kFixedSize) return fail("packet too short");
    const uint8_t* p = body;
    Packet pk;
    pk.kind = kind;
    pk.hwnd = get<uint16_t>(p);
    pk.wparam = get<uint16_t>(p);
    pk.msg = get<uint32_t>(p);
    pk.lparam = get<int64_t>(p);
    pk.value = get<int64_t>(p);
    pk.flags = get<uint32_t>(p);
    pk.offset = get<uint32_t>(p);
    uint32_t cls_len = get<uint32_t>(p);
    uint32_t title_len = get<uint32_t>(p);
    uint32_t block_len = get<uint32_t>(p);
    (void)get<uint32_t>(p);
    if (cls_len > kMaxName || title_len > kMaxName) return fail("name too long");
    if (block_len > kMaxBlock) return fail("memory block too large");
    // The sum is taken in 64 bits and must match exactly, which keeps the three copies below
    // inside the body and leaves no stray bytes after them.
    if (uint64_t(kFixedSize) + cls_len + title_len + block_len != size) return fail("inconsistent lengths");
    pk.cls.assign(reinterpret_cast<const char*>(p), cls_len);
    p += cls_len;
    pk.title.assign(reinterpret_cast<const char*>(p), title_len);
    p += title_len;
    pk.block.assign(p, p + block_len);
    if (!valid_name(pk.cls) || !valid_name(pk.title)) return fail("name with a NUL");
    // The reverse is allowed: a flag with an empty string passes, so an empty name can be told
    // from one that was not given.
    if (!(pk.flags & kHasClass) && !pk.cls.empty()) return fail("class without its flag");
    if (!(pk.flags & kHasTitle) && !pk.title.empty()) return fail("title without its flag");
    bool has_block = pk.flags & kHasBlock;
    if (!has_block && (block_len || pk.offset)) return fail("block without its flag");
    // This also refuses an empty block, since even offset 0 is not below a length of 0.
    if (has_block && pk.offset >= block_len) return fail("offset outside the block");
    if (has_block && kind != Kind::Send && kind != Kind::Answer) return fail("block on a request that takes none");
    return pk;
}

std::optional<Packet> Decode(const std::vector<uint8_t>& frame, std::string* why) {
    if (frame.size() < kHeaderSize) {
        if (why) *why = "packet too short";
        return std::nullopt;
    }
    Header h;
    if (!ParseHeader(frame.data(), &h, why)) return std::nullopt;
    // The frame must hold exactly one packet; bytes after the body are refused just as missing
    // ones are. The subtraction cannot wrap, as the size was checked first.
    if (frame.size() - kHeaderSize != h.length) {
        if (why) *why = "inconsistent lengths";
        return std::nullopt;
    }
    return DecodeBody(h.kind, frame.data() + kHeaderSize, h.length, why);
}

}  // namespace session::wire
