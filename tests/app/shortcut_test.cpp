/*
 * Runs the desktop shortcut code against a scratch home folder and checks what it leaves on disk,
 * what it tells the user and what it asks. The fixture points the environment at that folder
 * before each test, and its callbacks record messages and questions and reply with answer_. Some
 * tests go through CreateShortcut with a ready request, while others call the folder lookup, the
 * saving with numbered names and the entry text directly.
 */
#include "files/shortcut.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "scratch.h"

namespace qb6::files {
namespace {

namespace fs = std::filesystem;

// A private home folder whose user-dirs.dirs puts the desktop at ~/Schreibtisch.
class ShortcutTest : public ::testing::Test {
  protected:
    void SetUp() override {
        home_ = scratch_.Root();
        // Both variables are replaced, because an XDG_CONFIG_HOME inherited from the session could
        // lead the lookup out of the scratch folder.
        home_env_ = std::make_unique<qb6::testing::ScopedEnvironment>("HOME", scratch_.Root());
        config_env_ = std::make_unique<qb6::testing::ScopedEnvironment>("XDG_CONFIG_HOME",
                                                                        scratch_.Path(".config"));
        fs::create_directories(home_ / ".config");
        // The unnamed stream closes at the end of this statement, so the file is complete before a
        // test reads it. The comment and the download entry come first, so the lookup has to pick
        // the right key.
        std::ofstream(home_ / ".config/user-dirs.dirs")
            << "# comment\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
               "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n";
        desktop_ = home_ / "Schreibtisch";
        fs::create_directories(desktop_);
        ui_.message = [this](const std::string& text) { messages_.push_back(text); };
        ui_.ask = [this](const std::string& question) {
            questions_.push_back(question);
            return answer_;
        };
    }

    ShortcutRequest Request() const {
        return {"/opt/KVS Programme/qb6viewer", "/opt/KVS Programme/", "KVS QB6 Viewer",
                "Tervan Software", "qb6viewer"};
    }

    qb6::testing::Scratch scratch_;
    // Declared after scratch_, so they are destroyed before it.
    std::unique_ptr<qb6::testing::ScopedEnvironment> home_env_, config_env_;
    fs::path home_, desktop_;
    ShortcutUi ui_;
    std::vector<std::string> messages_, questions_;
    bool answer_ = false;
};

TEST_F(ShortcutTest, DesktopFolderFollowsUserDirsAndFallsBackToDesktop) {
    EXPECT_EQ(DesktopFolder(), desktop_.string());
    // The fallback path is returned although no Desktop folder was created here.
    fs::remove(home_ / ".config/user-dirs.dirs");
    EXPECT_EQ(DesktopFolder(), (home_ / "Desktop").string());
}

TEST_F(ShortcutTest, WithoutSubfolderOneEntryLandsOnTheDesktopWithoutQuestion) {
    EXPECT_TRUE(CreateShortcut(Request(), ui_));
    EXPECT_TRUE(messages_.empty());
    EXPECT_TRUE(questions_.empty());
    const std::string text = scratch_.Read("Schreibtisch/KVS QB6 Viewer.desktop");
    EXPECT_NE(text.find("Name=KVS QB6 Viewer\n"), std::string::npos);
    EXPECT_NE(text.find("Exec=\"/opt/KVS Programme/qb6viewer\" %f\n"), std::string::npos);
    // Masking leaves the other permission bits out of the comparison.
    EXPECT_EQ(fs::status(desktop_ / "KVS QB6 Viewer.desktop").permissions() & fs::perms::owner_exec,
              fs::perms::owner_exec);

    // A second run replaces the entry instead of adding a numbered copy.
    EXPECT_TRUE(CreateShortcut(Request(), ui_));
    // Counts everything in the folder, so a numbered copy would make it 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(desktop_), fs::directory_iterator()), 1);
}

TEST_F(ShortcutTest, SubfolderGetsTheEntryAndTheQuestionDecidesOnASecondOne) {
    fs::create_directories(desktop_ / "Tervan Software");
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        answer_ = yes;
        questions_.clear();
        fs::remove(desktop_ / "KVS QB6 Viewer.desktop");
        EXPECT_TRUE(CreateShortcut(Request(), ui_));
        EXPECT_TRUE(fs::exists(desktop_ / "Tervan Software/KVS QB6 Viewer.desktop"));
        // Comparing the whole list also proves that the question comes exactly once, whatever the
        // answer.
        EXPECT_EQ(questions_, std::vector<std::string>{
                                  "Möchten Sie auch ein Symbol auf dem Desktop einfügen?"});
        EXPECT_EQ(fs::exists(desktop_ / "KVS QB6 Viewer.desktop"), yes);
    }
    EXPECT_TRUE(messages_.empty());
}

TEST_F(ShortcutTest, LinkNameDropsExtensionAndSlashes) {
    ShortcutRequest request = Request();
    // The slash turns into a hyphen, and ".4" counts as an extension, which leaves "Zeugnis-Viewer
    // 1".
    request.link_name = "Zeugnis/Viewer 1.4";
    EXPECT_TRUE(CreateShortcut(request, ui_));
    EXPECT_TRUE(fs::exists(desktop_ / "Zeugnis-Viewer 1.desktop"));
    // With no link name, the target's file name is used, less its ".bin".
    request.link_name.clear();
    request.target = "/usr/bin/qb6viewer.bin";
    EXPECT_TRUE(CreateShortcut(request, ui_));
    EXPECT_TRUE(fs::exists(desktop_ / "qb6viewer.desktop"));
}

TEST_F(ShortcutTest, SaveTriesNumberedNamesWhenTheFirstCannotBeWritten) {
    // A directory of the same name cannot be opened for writing, so it blocks that name.
    fs::create_directories(desktop_ / "KVS QB6 Viewer.desktop");
    EXPECT_TRUE(SaveShortcutFile({"/bin/x", "", ""}, "KVS QB6 Viewer", desktop_.string()));
    EXPECT_TRUE(fs::is_regular_file(desktop_ / "KVS QB6 Viewer (1).desktop"));

    // The file has to go first, since a directory cannot be created over it. With the plain name,
    // (1) and (2) all blocked, saving gives up.
    fs::remove(desktop_ / "KVS QB6 Viewer (1).desktop");
    fs::create_directories(desktop_ / "KVS QB6 Viewer (1).desktop");
    fs::create_directories(desktop_ / "KVS QB6 Viewer (2).desktop");
    EXPECT_FALSE(SaveShortcutFile({"/bin/x", "", ""}, "KVS QB6 Viewer", desktop_.string()));
}

TEST_F(ShortcutTest, FailuresAreToldWithTheTargetPath) {
    fs::remove_all(desktop_);  // the desktop folder named by user-dirs does not exist
    EXPECT_FALSE(CreateShortcut(Request(), ui_));
    EXPECT_EQ(messages_, std::vector<std::string>{
                             "Could not create shortcut to /opt/KVS Programme/qb6viewer"});
}

// Two layers of escaping add up. Quoting puts a backslash before a dollar sign, quote or
// backslash, then the entry file's string rules double each backslash. So $ ends up behind two
// backslashes, and a single backslash becomes four. A percent sign is doubled instead, and does
// not cause quoting by itself.
TEST(DesktopEntryText, ExecArgumentIsQuotedAndEscaped) {
    struct Case {
        std::string target;
        std::string exec;
    } cases[] = {
        {"/usr/bin/qb6viewer", "Exec=/usr/bin/qb6viewer %f\n"},
        {"/opt/a b/qb6viewer", "Exec=\"/opt/a b/qb6viewer\" %f\n"},
        {"/opt/$x\"y/v", "Exec=\"/opt/\\\\$x\\\\\"y/v\" %f\n"},
        {"/opt/100%/v", "Exec=/opt/100%%/v %f\n"},
        {"/opt/a\\b/v", "Exec=\"/opt/a\\\\\\\\b/v\" %f\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const std::string text = DesktopEntryText({c.target, "", ""}, "N");
        EXPECT_NE(text.find(c.exec), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace qb6::files
