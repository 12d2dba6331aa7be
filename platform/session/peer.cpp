// Peer credential checks of session sockets.
#include "platform/session/peer.h"

#include <unistd.h>

namespace session {

// There is no exception for root: a peer with uid 0 is refused when self is 1000.
bool PeerAllowed(const PeerCredentials& peer, uid_t self) { return peer.uid == self; }

bool ReadPeerCredentials(int fd, PeerCredentials* out) {
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred) return false;
    out->pid = cred.pid;
    out->uid = cred.uid;
    out->gid = cred.gid;
    return true;
}

bool CheckPeer(int fd, PeerCredentials* out, std::string* why) {
    PeerCredentials peer;
    if (!ReadPeerCredentials(fd, &peer)) {
        if (why) *why = "peer credentials unavailable";
        return false;
    }
    // Filled in before the decision, so a caller that gets false for a foreign user still learns
    // who it was. When the credentials can't be read, *out stays untouched.
    if (out) *out = peer;
    if (!PeerAllowed(peer, geteuid())) {
        if (why) *why = "peer belongs to user " + std::to_string(peer.uid);
        return false;
    }
    return true;
}

}  // namespace session
