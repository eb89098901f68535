/*
 * Checks what is posted when a player shares a finished level and how the desktop version turns a
 * post into a web address. The first test puts a recording dialog behind FBShare and reads the
 * post itself. The second removes that dialog, so the post goes through the default web dialog to
 * a fake browser, and then tries WebShareDialog directly.
 */
#include "services/FBShare.h"

#include "app/GameSettings.h"
#include "platform/WebShareDialog.h"
#include "support/FakeUrlOpener.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orvia {
namespace {

// A share dialog that only remembers what it was asked to post.
class RecordingDialog final : public IShareDialog {
public:
    struct Post {
        std::string contentUrl;
        std::string title;
        std::string description;
    };
    void ShareLink(const std::string& contentUrl, const std::string& title, const std::string& description,
                   Callback callback) override {
        posts.push_back({contentUrl, title, description});
        // Answers before ShareLink returns, so a caller has its result without waiting for a
        // frame.
        callback(ShareResult::Cancelled);
    }
    std::vector<Post> posts;
};

class FBShareTest : public ::testing::Test {
protected:
    FBShareTest() {
        GameSettings::Reset();
        // The dialog is shared with FBShare rather than given away, so the test can still read the
        // posts. Its member initializer has already run when this body starts.
        FBShare::SetDialog(dialog);
    }
    ~FBShareTest() override {
        FBShare::SetDialog(nullptr);
        GameSettings::Reset();
    }

    std::shared_ptr<RecordingDialog> dialog = std::make_shared<RecordingDialog>();
};

TEST_F(FBShareTest, AFinishedLevelSharesTheStorePageWithTheChallenge) {
    FBShare::ShareFromNormalLevel(12);
    ASSERT_EQ(dialog->posts.size(), 1u);
    const RecordingDialog::Post& post = dialog->posts.front();
    EXPECT_EQ(post.contentUrl, GameSettings::StoreUrl());
    EXPECT_EQ(post.title, "");
    const std::string& message = post.description;
    const std::size_t lineBreak = message.find('\n');
    ASSERT_NE(lineBreak, std::string::npos);
    // The message is split at its first line break, and the apostrophe is the curved U+2019, not
    // the plain one.
    EXPECT_EQ(message.substr(0, lineBreak), "I\u2019ve just finished level 12");
    EXPECT_EQ(message.substr(lineBreak + 1), "Can you beat my record? Try and find out.. #HiddenObjects");
}

TEST_F(FBShareTest, TheDesktopDialogIsTheNetworksSharePageWithTheLinkAndTheMessage) {
    ASSERT_TRUE(GameSettings::Override(GameSettings::ShareUrlKey, "https://social.example/share"));
    // The space in the address is there to show the encoding: it becomes %20 in the link, just as
    // the message's line break becomes %0A.
    ASSERT_TRUE(GameSettings::Override(GameSettings::StoreUrlKey, "https://orvia.example/store/a b"));
    FBShare::SetDialog(nullptr);
    test::FakeUrlOpener::Scope browser;
    FBShare::Share("Found it!\nAll of it");
    EXPECT_EQ(*browser.opened, std::vector<std::string>{"https://social.example/share?u=https%3A%2F%2Forvia.example%2F"
                                                        "store%2Fa%20b&quote=Found%20it%21%0AAll%20of%20it"});

    // This address already has a query, so the parameters are joined on with & instead of a second
    // question mark. With no description, the title becomes the quote.
    WebShareDialog withQuery("https://social.example/share?app=1");
    EXPECT_EQ(withQuery.DialogUrl("https://x.example/", "Title", ""),
              "https://social.example/share?app=1&u=https%3A%2F%2Fx.example%2F&quote=Title");
    // Starts as a value the test does not expect, so Failed can only have come from the callback.
    ShareResult result = ShareResult::Cancelled;
    test::FakeUrlOpener::Scope refusing(false);
    withQuery.ShareLink("https://x.example/", "", "", [&](ShareResult outcome) { result = outcome; });
    EXPECT_EQ(result, ShareResult::Failed);
}

}  // namespace
}  // namespace orvia
