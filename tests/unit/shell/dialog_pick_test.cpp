#include "shell/dialog_pick.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A folder with two picture files, one of whose names is not valid UTF-8 (a Latin-1 "é").
class PickedFiles : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/scribolt-pick-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = fs::canonical(pattern);
        for (const auto& name : {std::string("a.png"), std::string("caf\xE9.png")}) {
            std::ofstream(dir_ / name) << "picture";
        }
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

std::string describe(const shell::InvokeResponse& reply) {
    const auto* json = std::get_if<shell::Json>(&reply.value);
    return std::string(reply.ok ? "ok " : "error ") + (json ? json->dump() : "<bytes>");
}

TEST_F(PickedFiles, AnswerAndScopeForEachPick) {
    const std::string good = path("a.png");
    const std::string bad = path("caf\xE9.png");
    // The refusal shows the name as it reads with its invalid byte replaced.
    const std::string refused =
        "error " + shell::Json("the picked file's name is not valid UTF-8, so it cannot be given "
                               "as a path: " +
                               path("caf\xEF\xBF\xBD.png"))
                       .dump();
    struct Case {
        const char* what;
        std::vector<std::string> paths;
        bool multiple;
        std::string answer;
        bool good_admitted;
    };
    const Case cases[] = {
        {"one file", {good}, false, "ok " + shell::Json(good).dump(), true},
        {"a list", {good}, true, "ok " + shell::Json::array({good}).dump(), true},
        {"nothing picked", {}, false, "ok null", false},
        {"a name that is no text", {bad}, false, refused, false},
        // One unrepresentable name refuses the whole pick: the page gets all it asked for or
        // nothing, and nothing it was not given is admitted.
        {"a list with such a name", {good, bad}, true, refused, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        shell::FsScope scope;
        EXPECT_EQ(describe(shell::picked_files_reply(c.paths, c.multiple, scope)), c.answer);
        EXPECT_EQ(scope.allows(good), c.good_admitted);
        EXPECT_FALSE(scope.allows(bad));
    }
}

} // namespace
