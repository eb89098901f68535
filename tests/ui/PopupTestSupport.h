#pragma once

// Demonstration popups and a fixture with a popup manager over an empty scene, shared by the
// tests of the popup machinery. The popups are built from the theme as the game's are.

#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "support/TestApplication.h"
#include "support/TouchSimulator.h"
#include "tasks/Task.h"
#include "ui/IResultSender.h"
#include "ui/LayoutTemplate.h"
#include "ui/Pool.h"
#include "ui/Popup.h"
#include "ui/PopupBlocker.h"
#include "ui/PopupManager.h"
#include "ui/PopupWithData.h"
#include "ui/Theme.h"
#include "ui/UIButton.h"
#include "ui/UIManager.h"
#include "ui/VariableViews.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvia::test {

// A yes/no question: the primary button answers true, the secondary one false, and closing it any
// other way (its close button, the backdrop) counts as false.
class ConfirmPopup final : public Popup, public IResultSender<bool> {
public:
    void SetButtons(UIButton* yes, UIButton* no) {
        _yes = yes;
        _no = no;
    }

    Task<bool> WaitForResult() override {
        co_await WaitForClose();
        co_return _result;
    }

    int Created() const { return _created; }

protected:
    void OnCreate() override {
        ++_created;
        _yes->Click.Subscribe([this] { Answer(true); });
        _no->Click.Subscribe([this] { Answer(false); });
    }

    void OnOpenStart() override { _result = false; }

private:
    void Answer(bool result) {
        _result = result;
        Close();
    }

    UIButton* _yes = nullptr;
    UIButton* _no = nullptr;
    bool _result = false;
    int _created = 0;
};

// A plain notice with only a close button, opened above or instead of the question.
class NoticePopup final : public Popup {};

// A popup that shows the name it is opened with.
class NamePopup final : public PopupWithData<std::string> {
public:
    const std::string& DataAtOpenStart() const { return _dataAtOpenStart; }

protected:
    void OnOpenStart() override { _dataAtOpenStart = Data(); }

private:
    std::string _dataAtOpenStart;
};

// A popup class the test manager does not hold.
class MissingPopup final : public Popup {};

inline void BuildConfirmPopup(Node& root) {
    auto* popup = root.AddComponent<ConfirmPopup>();
    Theme::PopupFrameLayout layout;
    layout.icon = "\xF0\x9F\x94\x8D";  // magnifying glass
    layout.title = "Keep looking?";
    layout.message = "Three items are still hidden somewhere in this picture.";
    layout.primaryLabel = "Yes";
    layout.secondaryLabel = "No";
    const Theme::PopupFrame frame = Theme::BuildPopupFrame(root, layout);
    popup->SetButtonClose(frame.close);
    popup->SetButtons(frame.primary, frame.secondary);
}

inline void BuildNoticePopup(Node& root) {
    auto* popup = root.AddComponent<NoticePopup>();
    Theme::PopupFrameLayout layout;
    layout.title = "No video right now";
    layout.message = "Please try again in a moment.";
    popup->SetButtonClose(Theme::BuildPopupFrame(root, layout).close);
}

inline void BuildNamePopup(Node& root) {
    auto* popup = root.AddComponent<NamePopup>();
    Theme::PopupFrameLayout layout;
    layout.title = "Level";
    popup->SetButtonClose(Theme::BuildPopupFrame(root, layout).close);
}

inline std::vector<VariableViews<View>> DemoPopups() {
    return {
        VariableViews<View>(LayoutTemplate("ConfirmPopup", &BuildConfirmPopup)),
        VariableViews<View>(LayoutTemplate("NoticePopup", &BuildNoticePopup)),
        VariableViews<View>(LayoutTemplate("NamePopup", &BuildNamePopup)),
    };
}

// 0.3 s of animation at 60 frames per second, and a frame to spare.
inline constexpr int AnimationFrames = 19;
// The backdrop's 0.5 s fade.
inline constexpr int BackdropFrames = 31;

// A headless application with a camera, the element pool from the shipped asset and a popup
// manager holding the given popups (the demonstration ones unless told), ready after its first
// frame.
class PopupTest : public ::testing::Test {
protected:
    explicit PopupTest(std::vector<VariableViews<View>> popups = DemoPopups())
        : touches([this] { app.StepFrames(1); }, TouchSimulator::Device::Mouse) {
        UIManager::ResetState();
        Pool::Reset();
        Pool::Init();
        Node* cameraNode = app.SceneRoot()->CreateChild("Main Camera");
        cameraNode->AddComponent<Camera>()->SetBackgroundColor(Theme::Background);
        manager = PopupManager::Create(std::move(popups));
        app.StepFrames(1);
    }

    ~PopupTest() override {
        Pool::Reset();
        UIManager::ResetState();
    }

    template <typename T>
    T* Get() const {
        return manager->GetView<T>();
    }

    PopupBlocker* Backdrop() const { return app.Find<PopupBlocker>("PopupManager/Backdrop"); }
    float BackdropAlpha() const { return Backdrop()->GetImage()->Alpha(); }

    // Where the centre of a node is on screen.
    static Vec2 ScreenCenter(const Node* node) {
        EXPECT_NE(node, nullptr);
        return node ? Canvas::LocalToScreen(*node, node->LocalRect().Center()) : Vec2(0.0f);
    }
    Vec2 ScreenCenter(const char* path) const { return ScreenCenter(app.Find(path)); }
    // A point on the backdrop, well away from any popup's panel.
    static Vec2 BackdropPoint() { return {20.0f, 20.0f}; }

    void Tap(Vec2 point) { touches.Tap(point); }
    void Tap(const char* path) { touches.Tap(ScreenCenter(path)); }
    void Tap(const std::string& path) { Tap(path.c_str()); }

    TestApplication app;
    TouchSimulator touches;
    PopupManager* manager = nullptr;
};

}  // namespace orvia::test
