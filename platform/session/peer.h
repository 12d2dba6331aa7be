// Who is at the other end of a session socket: only processes of this process's user are served.
#pragma once

#include <sys/socket.h>
#include <sys/types.h>

#include <string>

namespace session {

struct PeerCredentials {
    pid_t pid = 0;
    uid_t uid = 0;
    gid_t gid = 0;
};

// The decision itself, apart from the socket: the same effective user only.
bool PeerAllowed(const PeerCredentials& peer, uid_t self);

// Reads the peer's credentials of a connected Unix socket (SO_PEERCRED); false when they cannot
// be read (the peer is then treated as a stranger).
bool ReadPeerCredentials(int fd, PeerCredentials* out);

// ReadPeerCredentials and PeerAllowed together; *why says what was wrong.
bool CheckPeer(int fd, PeerCredentials* out, std::string* why);

}  // namespace session
