// The session packet format: round trips and the refusal of malformed frames.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/session/wire.h"

using namespace session::wire;

namespace {

// Checks the packet format in memory, without sockets: Encode turns a packet into bytes, poke
// overwrites single header or body fields, and Decode or ParseHeader must refuse the result with a
// reason. send_packet supplies the valid packet that most tests start from. The last test replaces
// chosen fields with pseudo-random damage and requires that whatever still decodes is stable when
// encoded again.
Packet send_packet() {
    Packet p;
    p.kind = Kind::Send;
    p.hwnd = 0x1234;
    p.msg = 0x0111;
    p.wparam = 50;
    p.lparam = -7;
    p.flags = kHasBlock;
    // Offset 3 skips "xyz" and points at "a.txt" with its closing zero. The block has 9 bytes, so
    // 8 is the last offset inside it and 9, used below, the first one outside.
    p.offset = 3;
    p.block = {'x', 'y', 'z', 'a', '.', 't', 'x', 't', 0};
    return p;
}

// T must have exactly the field's width, which is why calls name it: a plain int at offset 4 would
// overwrite both the version and the kind. memcpy allows an offset that is not aligned for T.
template <typename T>
void poke(std::vector<uint8_t>& frame, size_t at, T v) {
    std::memcpy(frame.data() + at, &v, sizeof v);
}

}  // namespace

TEST(Wire, RoundTripKeepsEveryField) {
    Packet p = send_packet();
    p.flags |= kHasClass | kHasTitle;
    p.cls = "PrintClass";
    p.title = "Print File";
    std::string why;
    auto d = Decode(Encode(p), &why);
    ASSERT_TRUE(d) << why;
    EXPECT_EQ(d->kind, Kind::Send);
    EXPECT_EQ(d->hwnd, 0x1234);
    EXPECT_EQ(d->msg, 0x0111u);
    EXPECT_EQ(d->wparam, 50);
    EXPECT_EQ(d->lparam, -7);
    EXPECT_EQ(d->offset, 3u);
    EXPECT_EQ(d->block, p.block);
    EXPECT_EQ(d->cls, "PrintClass");
    EXPECT_EQ(d->title, "Print File");
}

TEST(Wire, MalformedFramesAreRefused) {
    // header: magic 0, version 4, kind 6, length 8; body: flags at 16+24, offset 16+28,
    // class length 16+32, title length 16+36, block length 16+40
    struct Case {
        const char* name;
        void (*spoil)(std::vector<uint8_t>&);
    } cases[] = {
        {"wrong magic", [](auto& f) { poke<uint32_t>(f, 0, 0xdeadbeef); }},
        {"newer version", [](auto& f) { poke<uint16_t>(f, 4, kVersion + 1); }},
        {"unknown kind", [](auto& f) { poke<uint16_t>(f, 6, 77); }},
        {"length beyond the limit", [](auto& f) { poke<uint32_t>(f, 8, kMaxBody + 1); }},
        {"length below the fixed part", [](auto& f) { poke<uint32_t>(f, 8, 4); }},
        {"truncated body", [](auto& f) { f.resize(f.size() - 1); }},
        {"block length disagrees", [](auto& f) { poke<uint32_t>(f, 16 + 40, 100); }},
        {"huge name length", [](auto& f) { poke<uint32_t>(f, 16 + 32, 0xFFFFFFF0u); }},
        {"offset outside the block", [](auto& f) { poke<uint32_t>(f, 16 + 28, 9); }},
        {"block without its flag", [](auto& f) { poke<uint32_t>(f, 16 + 24, 0); }},
        {"block on a post", [](auto& f) { poke<uint16_t>(f, 6, uint16_t(Kind::Post)); }},
    };
    for (const Case& c : cases) {
        // Each case spoils a fresh frame, so a refusal can only come from its own change.
        auto frame = Encode(send_packet());
        c.spoil(frame);
        std::string why;
        EXPECT_FALSE(Decode(frame, &why)) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
    }
}

TEST(Wire, NamesMustBeShortAndWithoutNul) {
    Packet p;
    p.kind = Kind::Find;
    p.flags = kHasTitle;
    // The explicit length 10 keeps the zero byte and "File"; without it the string would end after
    // "Print".
    p.title = std::string("Print\0File", 10);
    EXPECT_FALSE(Decode(Encode(p), nullptr));
    // Encode does not object to a long name, so the limit is tested at Decode: kMaxName + 1 is
    // refused and exactly kMaxName passes.
    p.title = std::string(kMaxName + 1, 'a');
    EXPECT_FALSE(Decode(Encode(p), nullptr));
    p.title = std::string(kMaxName, 'a');
    EXPECT_TRUE(Decode(Encode(p), nullptr));
}

TEST(Wire, HeaderRefusalSaysWhy) {
    auto frame = Encode(send_packet());
    poke<uint16_t>(frame, 4, 9);
    Header h;
    // Starts with a value that neither check expects, so Version must have been set by the call.
    Refusal r = Refusal::Malformed;
    EXPECT_FALSE(ParseHeader(frame.data(), &h, nullptr, &r));
    EXPECT_EQ(r, Refusal::Version);
    // The version is repaired so that the length is the only thing wrong.
    poke<uint16_t>(frame, 4, kVersion);
    poke<uint32_t>(frame, 8, kMaxBody + 1);
    EXPECT_FALSE(ParseHeader(frame.data(), &h, nullptr, &r));
    EXPECT_EQ(r, Refusal::Size);
}

TEST(Wire, MutatedFramesDecodeConsistentlyOrNotAtAll) {
    // whatever a mutated frame decodes to must survive another round trip unchanged
    uint32_t seed = 12345;
    // A fixed seed gives the same mutations in every run, so a failure can be repeated. The
    // unsigned arithmetic wraps around by definition.
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    Packet base = send_packet();
    base.flags |= kHasTitle;
    base.title = "Print File";
    const auto frame = Encode(base);
    for (int i = 0; i < 20000; ++i) {
        auto f = frame;
        // Overwrites one to four bytes. The new value comes from the higher bits because the low
        // bits of such a generator repeat after short periods.
        for (int k = 1 + next() % 4; k > 0; --k) f[next() % f.size()] = static_cast<uint8_t>(next() >> 16);
        if (next() % 8 == 0) f.resize(next() % f.size());
        auto d = Decode(f, nullptr);
        // Refusing a damaged frame is a correct result; only accepted ones are examined further.
        if (!d) continue;
        auto again = Decode(Encode(*d), nullptr);
        ASSERT_TRUE(again);
        EXPECT_EQ(Encode(*again), Encode(*d));
    }
}
