// ost_iconpng SCRIPT.rc NAME SIZE OUT.png: the icon NAME of a resource script as a PNG of SIZE by
// SIZE pixels, each pixel of the icon made a square of whole pixels, as a Windows 3.x icon is
// shown larger.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/tools/iconpng/icon.h"
#include "platform/tools/rc/rc.h"

namespace {

constexpr unsigned kIconType = 3;

int Fail(const std::string& why) {
    std::fprintf(stderr, "ost_iconpng: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: ost_iconpng SCRIPT.rc NAME SIZE OUTPUT.png\n");
        return 2;
    }
    std::string script = argv[1], name = argv[2], out = argv[4];
    char* end = nullptr;
    long size = std::strtol(argv[3], &end, 10);
    if (!end || *end || size <= 0 || size > 1024) return Fail(std::string("not a size: ") + argv[3]);

    iconpng::Picture icon;
    try {
        const rc::Resource* found = nullptr;
        std::vector<rc::Resource> resources = rc::CompileScript(script);
        for (const rc::Resource& r : resources)
            if (r.type_id == kIconType && strcasecmp(r.name.c_str(), name.c_str()) == 0) found = &r;
        if (!found) return Fail(script + " has no icon " + name);
        icon = iconpng::FromIconResource(found->data);
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    if (icon.width != icon.height || size % icon.width != 0)
        return Fail(std::to_string(size) + " is not a whole multiple of the icon's " + std::to_string(icon.width) + "x" +
                    std::to_string(icon.height) + " pixels");

    // Written beside and renamed, so a failed run never leaves a half file for the build.
    std::string tmp = out + ".tmp", why;
    if (!iconpng::WritePng(iconpng::Enlarged(icon, static_cast<int>(size / icon.width)), tmp, &why))
        return Fail(tmp + ": " + why);
    if (std::rename(tmp.c_str(), out.c_str()) != 0) return Fail(out + ": cannot write");
    return 0;
}
