// The session protocol between processes of one user: framed, versioned, size-checked packets.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace session::wire {

constexpr uint32_t kMagic = 0x4E57534F;
constexpr uint16_t kVersion = 1;
constexpr size_t kHeaderSize = 16;
constexpr size_t kFixedSize = 48;                 // the fixed part of every body
constexpr uint32_t kMaxBlock = 1u << 20;           // largest memory block that travels with a message
constexpr uint32_t kMaxName = 255;                 // class names and titles
constexpr uint32_t kMaxBody = kFixedSize + 2 * kMaxName + kMaxBlock;

enum class Kind : uint16_t {
    Ping = 1,
    Find = 2,
    Send = 3,
    Post = 4,
    Show = 5,
    Activate = 6,
    Answer = 0x80,   // the reply to any request
    Refused = 0x81,  // the request was refused; `value` holds the reason
};

enum Flags : uint32_t {
    kHasClass = 1,
    kHasTitle = 2,
    kHasBlock = 4,
    kDelivered = 8,  // in an answer: the window existed and handled the message
    kClassAtom = 16, // the class was given as an atom number (in `value`)
};

enum class Refusal : int64_t { Version = 1, Size = 2, Malformed = 3, Busy = 4 };

struct Packet {
    Kind kind = Kind::Ping;
    uint16_t hwnd = 0;
    uint16_t wparam = 0;
    uint32_t msg = 0;
    int64_t lparam = 0;
    int64_t value = 0;   // Show: the command; answers: the result
    uint32_t flags = 0;
    uint32_t offset = 0; // where lParam points inside the block
    std::string cls;
    std::string title;
    std::vector<uint8_t> block;
};

struct Header {
    uint16_t version = 0;
    Kind kind = Kind::Ping;
    uint32_t length = 0;
};

std::vector<uint8_t> Encode(const Packet& p);

// Checks the fixed header; false (and the reason) for a wrong magic, version or size.
bool ParseHeader(const uint8_t* bytes, Header* out, std::string* why, Refusal* refusal = nullptr);
// Decodes a body whose header was accepted; nullopt for an inconsistent body.
std::optional<Packet> DecodeBody(Kind kind, const uint8_t* body, size_t size, std::string* why);
// A whole frame (header and body): nullopt when anything is wrong.
std::optional<Packet> Decode(const std::vector<uint8_t>& frame, std::string* why);

}  // namespace session::wire
