// Resources compiled by ost_rc into this program: lookup, strings, dialog templates, images.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/kernel/resources.h"
#include "platform/kernel/restable.h"
#include "tests/platform/kernel/ids.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

// Reads resources linked into the test program and compares them with fixed expectations, so a
// change to those resources must be matched here. Dialog templates are decoded field by field,
// then cut or altered bytes go to the decoder to see them refused; strings are loaded into buffers
// of varying size. Bitmaps and icons are checked as raw bytes, with Le32 assembling header fields
// from single bytes so that neither alignment nor host byte order matters.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

TEST(Resources, DialogTemplateKeepsEveryField) {
    auto t = kernel::LoadDialogTemplate(0, "PRINTFILE");  // names ignore case
    ASSERT_TRUE(t);
    EXPECT_EQ(t->caption, "Print File");
    EXPECT_EQ(t->style, static_cast<uint32_t>(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | DS_SETFONT));
    EXPECT_EQ(std::vector<int>({t->x, t->y, t->cx, t->cy}), std::vector<int>({65, 26, 281, 174}));
    EXPECT_EQ(t->font_size, 8);
    EXPECT_EQ(t->font_face, "Helv");
    ASSERT_EQ(t->items.size(), 9u);

    const uint32_t child = WS_CHILD | WS_VISIBLE;
    struct Expect {
        const char* cls;
        const char* text;
        int id;
        uint32_t style;
        int x, y, cx, cy;
    } want[] = {
        {"button", "&Ok", 1, child | BS_OWNERDRAW | WS_GROUP | WS_TABSTOP, 17, 147, 36, 24},
        {"static", "&Text File:", -1, child | SS_LEFT, 19, 11, 39, 10},
        {"combobox", "", IDC_FILENAME, child | CBS_DROPDOWN | WS_VSCROLL | CBS_AUTOHSCROLL | WS_TABSTOP, 59, 10, 206, 126},
        {"button", "Hidden", 7, WS_CHILD | BS_PUSHBUTTON, 1, 2, 3, 4},
        {"listbox", "", 8005, child | LBS_NOTIFY | WS_BORDER | LBS_SORT | WS_VSCROLL | WS_TABSTOP, 56, 105, 105, 34},
        {"static", "I&nstalled:", -1, child | SS_LEFT | WS_GROUP, 19, 106, 36, 9},
        {"button", "&Continue", IDOK, child | BS_DEFPUSHBUTTON | WS_TABSTOP, 200, 144, 86, 17},
        {"static", "Icon", -1, child | SS_ICON, 16, 9, 0, 0},
        {"edit", "", 8001, child | ES_LEFT | WS_TABSTOP | ES_AUTOHSCROLL, 1, 1, 50, 12},
    };
    for (size_t i = 0; i < 9; ++i) {
        const auto& it = t->items[i];
        const auto& w = want[i];
        EXPECT_EQ(it.cls, w.cls) << i;
        EXPECT_EQ(it.text, w.text) << i;
        EXPECT_EQ(it.id, w.id) << i;
        EXPECT_EQ(it.style, w.style) << i << std::hex << " got " << it.style << " want " << w.style;
        EXPECT_EQ(std::vector<int>({it.x, it.y, it.cx, it.cy}), std::vector<int>({w.x, w.y, w.cx, w.cy})) << i;
    }

    auto numbered = kernel::LoadDialogTemplate(kernel::MainInstance(), MAKEINTRESOURCE(2));
    ASSERT_TRUE(numbered);
    EXPECT_TRUE(numbered->items.empty());
    EXPECT_EQ(numbered->style, static_cast<uint32_t>(WS_POPUP | WS_BORDER | WS_SYSMENU));
    EXPECT_EQ(numbered->font_size, 0);
    EXPECT_TRUE(kernel::LoadDialogTemplate(0, "#2"));
    EXPECT_FALSE(kernel::LoadDialogTemplate(0, "NoSuchDialog"));
    EXPECT_FALSE(kernel::LoadDialogTemplate(0, MAKEINTRESOURCE(3)));
}

TEST(Resources, DamagedDialogDataIsRefused) {
    auto d = kernel::FindResourceData(0, RT_DIALOG, "PrintFile");
    ASSERT_TRUE(d);
    // Every cut of the data is refused without reading past it (the sanitizer build checks that).
    for (size_t n = 0; n < d->size; ++n) {
        // Copying exactly n bytes into a vector of its own puts the cut at the end of a heap
        // block; passing d->data with a smaller size would leave valid bytes beyond it, and an
        // overread would go unnoticed.
        std::vector<uint8_t> cut(d->data, d->data + n);
        EXPECT_FALSE(kernel::DecodeDialog(cut.data(), cut.size())) << n;
    }
    kernel::DialogTemplate t;
    t.caption = "x";
    t.items.push_back({"button", "b", -1, 0, 1, 2, 3, 4});
    auto bytes = kernel::EncodeDialog(t);
    // Offset 14 follows the layout EncodeDialog writes. If the item count moves, this line would
    // damage some other field and the refusal would no longer test the count.
    bytes[14] = 0xFF;  // claims 255 items but holds one
    EXPECT_FALSE(kernel::DecodeDialog(bytes.data(), bytes.size()));
}

TEST(Resources, LoadStringCutsAndTerminates) {
    HINSTANCE self = kernel::MainInstance();
    char buf[128];
    EXPECT_EQ(LoadString(self, 3000, buf, sizeof buf), 10);
    EXPECT_STREQ(buf, "Print File");
    LoadString(0, IDS_LONG, buf, sizeof buf);
    EXPECT_STREQ(buf, "&F with a \"quote\", a \ttab, a \"doubled\" quote and a\nline");
    std::memset(buf, '#', sizeof buf);
    // The size includes the terminator: 20 leaves room for 19 characters, with the zero at
    // buf[19]. The '#' fill makes a write to buf[20] visible.
    EXPECT_EQ(LoadString(self, IDS_LONG, buf, 20), 19);
    EXPECT_EQ(std::string(buf), "&F with a \"quote\", ");
    EXPECT_EQ(buf[20], '#');
    // The result counts bytes, not characters: the two é take two each, so 10 characters give 12.
    EXPECT_EQ(LoadString(self, 3003, buf, sizeof buf), 12);
    EXPECT_STREQ(buf, "\xC3\xA9t\xC3\xA9 \\ done");
    EXPECT_EQ(LoadString(self, 3003, buf, 2), 0) << "half a character is not taken";
    EXPECT_STREQ(buf, "");
    // The buffer is already empty here, so the 'x' is planted to prove that a missing id still
    // writes a terminator.
    buf[0] = 'x';
    EXPECT_EQ(LoadString(self, 4242, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(LoadString(self, 3000, buf, 1), 0);
    EXPECT_STREQ(buf, "");
}

TEST(Resources, FindLoadLockSize) {
    HINSTANCE self = kernel::MainInstance();
    HRSRC r = FindResource(self, "picture", RT_BITMAP);
    ASSERT_NE(r, 0);
    EXPECT_EQ(FindResource(self, "PICTURE", RT_BITMAP), r) << "one handle per resource";
    // The type is part of the key: this name exists as a bitmap, not as an icon.
    EXPECT_EQ(FindResource(self, "Picture", RT_ICON), 0);
    EXPECT_EQ(FindResource(self, MAKEINTRESOURCE(7), RT_BITMAP) != 0, true);
    HGLOBAL g = LoadResource(self, r);
    auto* p = static_cast<const uint8_t*>(LockResource(g));
    ASSERT_NE(p, nullptr);
    // A packed DIB: the 40-byte header, 16 colours, 4 rows of 4 bytes; no file header.
    EXPECT_EQ(SizeofResource(self, r), 40u + 64 + 16);
    EXPECT_EQ(Le32(p), 40u);
    EXPECT_EQ(Le32(p + 4), 8u);
    EXPECT_EQ(Le32(p + 8), 4u);
    // Palette entries take four bytes each from offset 40, so colour 1 starts at 44 and its red
    // byte is at 46.
    EXPECT_EQ(p[40 + 4 + 2], 255) << "colour 1 is red (stored blue, green, red)";
    // Pixels start at 40 + 64 = 104 and a row is 4 bytes. At 4 bits a pixel, 0x11 is two pixels of
    // colour 1.
    EXPECT_EQ(p[104 + 4], 0x11) << "the second row from the bottom is colour 1";
    EXPECT_EQ(LockResource(0), nullptr);
    EXPECT_EQ(SizeofResource(self, 0), 0u);
}

TEST(Resources, IconsAreDibsWithTheirMask) {
    auto ico = kernel::FindResourceData(0, RT_ICON, "ICON");
    ASSERT_TRUE(ico);
    ASSERT_GE(ico->size, 40u);
    EXPECT_EQ(Le32(ico->data + 4), 16u);
    EXPECT_EQ(Le32(ico->data + 8), 32u) << "height doubled: image, then mask";
    // 16 pixels at 4 bits make 8 bytes a row; the mask's 16 bits make 2, padded to 4 since DIB
    // rows end on a 4-byte boundary. In all 40 + 64 + 128 + 64 = 296 bytes.
    EXPECT_EQ(ico->size, 40u + 64 + 16 * 8 + 16 * 4);
    EXPECT_EQ(ico->data[40 + 64 + 16 * 8], 0xF0) << "the AND mask follows the image";

    auto bmp = kernel::FindResourceData(0, RT_ICON, "frombmp");
    ASSERT_TRUE(bmp);
    EXPECT_EQ(Le32(bmp->data + 8), 8u);
    // The bitmap is 4 rows high, hence the doubled height of 8 above. Clear mask bits make every
    // pixel opaque.
    EXPECT_EQ(bmp->size, 40u + 64 + 16 + 4 * 4) << "an all-clear mask is added";
    EXPECT_EQ(bmp->data[bmp->size - 1], 0);
}

}  // namespace
