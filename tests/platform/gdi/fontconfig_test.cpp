// The process's fontconfig configuration: read beside its callers when asked early, one for every
// caller, the starting thread's work done while it waits for it, and matching fonts as fontconfig's
// own reading of the system's configuration does.
#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/gdi/fontconfig.h"

namespace {

std::string MatchedFile(FcConfig* config, const char* request) {
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(request));
    FcConfigSubstitute(config, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    FcPattern* found = FcFontMatch(config, pat, &res);
    FcPatternDestroy(pat);
    FcChar8* file = nullptr;
    std::string out = found && FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch
                          ? reinterpret_cast<const char*>(file)
                          : "";
    if (found) FcPatternDestroy(found);
    return out;
}

int work_runs = 0;
std::thread::id work_thread;
void CountWork() {
    ++work_runs;
    work_thread = std::this_thread::get_id();
}

// Each case runs in a fresh process of its own: the reading happens once a process.
class FontConfigWait : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(FontConfigWait, TheStartingThreadDoesItsWorkOnceWhileTheReadingRuns) {
    EXPECT_EXIT(
        {
            gdi::WhileWaitingForFontConfig(&CountWork);
            gdi::StartReadingFontConfig();
            FcConfig* first = gdi::FontConfig();  // the reading has only just begun
            FcConfig* again = gdi::FontConfig();
            std::exit(first && first == again && work_runs == 1 && work_thread == std::this_thread::get_id() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(FontConfigWait, NoOtherThreadDoesItNorAnyoneOnceTheReadingIsDone) {
    EXPECT_EXIT(
        {
            gdi::WhileWaitingForFontConfig(&CountWork);
            gdi::StartReadingFontConfig();
            FcConfig* other = nullptr;
            std::thread t([&other] { other = gdi::FontConfig(); });  // waits until the reading is done
            t.join();
            FcConfig* mine = gdi::FontConfig();
            std::exit(other && other == mine && work_runs == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(FontConfig, OneReadingServesEveryCaller) {
    gdi::StartReadingFontConfig();
    gdi::StartReadingFontConfig();
    std::vector<FcConfig*> seen(8);
    std::vector<std::thread> callers;
    for (FcConfig*& s : seen) callers.emplace_back([&s] { s = gdi::FontConfig(); });
    for (std::thread& t : callers) t.join();
    ASSERT_NE(seen[0], nullptr);
    for (FcConfig* c : seen) EXPECT_EQ(c, seen[0]);
    EXPECT_EQ(FcConfigGetCurrent(), seen[0]);  // what fontconfig hands out as its default
}

TEST(FontConfig, MatchesAsFontconfigsOwnReading) {
    FcConfig* ours = gdi::FontConfig();
    FcConfig* theirs = FcInitLoadConfigAndFonts();
    ASSERT_NE(ours, nullptr);
    ASSERT_NE(theirs, nullptr);
    EXPECT_EQ(FcConfigGetFonts(ours, FcSetSystem)->nfont, FcConfigGetFonts(theirs, FcSetSystem)->nfont);
    // aliases, metric-compatible substitutes, generic names, styles, and a face nobody has
    for (const char* request : {"Courier", "Courier:bold:italic", "Courier New", "Helvetica", "Arial:bold", "Times",
                                "Times New Roman", "Palatino", "Symbol", "Liberation Mono", "monospace", "sans-serif",
                                "serif", "Courier:spacing=mono:scalable=true", "No Such Face"}) {
        std::string file = MatchedFile(ours, request);
        EXPECT_FALSE(file.empty()) << request;
        EXPECT_EQ(file, MatchedFile(theirs, request)) << request;
    }
    FcConfigDestroy(theirs);
}

}  // namespace
