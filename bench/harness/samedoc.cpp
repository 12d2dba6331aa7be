// Whether two outputs of one tool on one input are the same document: equal in length and equal in
// every byte but the hexadecimal digits of lines that write a creation time or a document id. A
// digit that differs anywhere else (a coordinate, a page number) makes them different documents.
//   samedoc A B   -> exit 0 when they are, 1 when not, 2 when a file cannot be read
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

struct Mapped {
    const unsigned char* data = nullptr;
    size_t size = 0;
    bool ok = false;
    explicit Mapped(const char* path) {
        int fd = open(path, O_RDONLY | O_CLOEXEC);
        struct stat st{};
        if (fd < 0 || fstat(fd, &st) != 0) {
            if (fd >= 0) close(fd);
            return;
        }
        size = static_cast<size_t>(st.st_size);
        ok = true;
        if (size) {
            void* p = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (p == MAP_FAILED) ok = false;
            else data = static_cast<const unsigned char*>(p), madvise(p, size, MADV_SEQUENTIAL);
        }
        close(fd);
    }
    ~Mapped() {
        if (data) munmap(const_cast<unsigned char*>(data), size);
    }
};

// Whether the line around `at` is one of those where a document writes when or which it is.
bool StampLine(const Mapped& m, size_t at) {
    constexpr size_t kReach = 512;
    size_t from = at > kReach ? at - kReach : 0, to = std::min(m.size, at + kReach);
    size_t start = at, end = at;
    while (start > from && m.data[start - 1] != '\n' && m.data[start - 1] != '\r') --start;
    while (end < to && m.data[end] != '\n' && m.data[end] != '\r') ++end;
    std::string_view line(reinterpret_cast<const char*>(m.data + start), end - start);
    for (const char* stamp : {"CreationDate", "ModDate", "/ID", "uuid:", "DocumentID", "InstanceID", "CreateDate",
                              "ModifyDate", "MetadataDate"})
        if (line.find(stamp) != std::string_view::npos) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: samedoc A B\n");
        return 2;
    }
    Mapped a(argv[1]), b(argv[2]);
    if (!a.ok || !b.ok) return 2;
    if (a.size != b.size) return 1;
    for (size_t at = 0; at < a.size;) {
        // Whole blocks first: most of the two files is identical.
        size_t n = std::min<size_t>(a.size - at, 1 << 16);
        if (std::memcmp(a.data + at, b.data + at, n) == 0) {
            at += n;
            continue;
        }
        for (size_t end = at + n; at < end; ++at)
            if (a.data[at] != b.data[at] &&
                !(std::isxdigit(a.data[at]) && std::isxdigit(b.data[at]) && StampLine(a, at)))
                return 1;
    }
    return 0;
}
