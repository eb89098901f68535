/*
 * Builds a full-screen overlay in code and fills its text from a callback that returns report
 * lines. Open creates the node, stores the callback and refreshes once so that text is there
 * immediately; Update then asks for the lines again about once a second. The close button and the
 * back key both lead to Close. CurrentDebugger tracks the one instance and is cleared by Close or,
 * when the node goes away by another route, by OnDestroy.
 */
#include "platform/HouseAdDebugger.h"

#include "engine/core/FrameEvents.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Canvas.h"
#include "engine/render/CanvasScaler.h"
#include "engine/render/ShapeTextures.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"

namespace orvia {

namespace {

HouseAdDebugger* CurrentDebugger = nullptr;

}  // namespace

HouseAdDebugger* HouseAdDebugger::Open(Report report) {
    // Opening again replaces the overlay that is up, along with its report.
    Close();
    Node* node = SceneManager::PersistentRoot()->CreateChild(std::string(NodeName));
    auto* debugger = node->AddComponent<HouseAdDebugger>();
    CurrentDebugger = debugger;
    debugger->_report = std::move(report);
    node->AddComponent<Canvas>()->SetSortingOrder(SortingOrder);
    auto* scaler = node->AddComponent<CanvasScaler>();
    scaler->SetReferenceResolution({1080.0f, 1920.0f});
    scaler->SetMatchWidthOrHeight(0.5f);

    Node* backdrop = node->CreateChild("Backdrop");
    backdrop->StretchToParent();
    backdrop->AddComponent<Image>()->SetColor(Color::Rgb(12, 16, 26, 0.94f));

    Node* title = node->CreateChild("Title");
    title->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    title->SetPivot({0.5f, 1.0f});
    title->SetSizeDelta({-80.0f, 120.0f});
    // Anchored by its top edge, the title covers 60 to 180 units below the top of the canvas.
    title->SetAnchoredPosition({0.0f, -60.0f});
    auto* heading = title->AddComponent<Text>("Mediation debugger");
    heading->SetFontFace(FontFace::Bold);
    heading->SetFontSize(56.0f);
    heading->SetColor(Color::White());
    heading->SetAlignment(TextAnchor::MiddleLeft);
    heading->SetRaycastTarget(false);

    Node* list = node->CreateChild("Units");
    list->StretchToParent();
    list->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    // The size is relative to the stretched parent: 260 units shorter and moved down by 70. About
    // a centred pivot that leaves 130 + 70 = 200 free above, clear of the title, and 130 - 70 = 60
    // below.
    list->SetSizeDelta({-80.0f, -260.0f});
    list->SetAnchoredPosition({0.0f, -70.0f});
    debugger->_text = list->AddComponent<Text>();
    debugger->_text->SetFontSize(36.0f);
    debugger->_text->SetColor(Color::Rgb(226, 232, 244));
    debugger->_text->SetAlignment(TextAnchor::UpperLeft);
    debugger->_text->SetHorizontalOverflow(HorizontalWrapMode::Wrap);
    debugger->_text->SetRaycastTarget(false);

    Node* close = node->CreateChild("Close");
    close->SetAnchors({1.0f, 1.0f}, {1.0f, 1.0f});
    close->SetPivot({1.0f, 1.0f});
    close->SetSizeDelta({96.0f, 96.0f});
    close->SetAnchoredPosition({-40.0f, -72.0f});
    close->AddComponent<Image>(ShapeTextures::Circle(96))->SetColor(Color::Rgb(255, 255, 255, 0.18f));
    close->AddComponent<Button>()->OnClick.Subscribe([] { HouseAdDebugger::Close(); });
    for (const float angle : {45.0f, -45.0f}) {
        Node* bar = close->CreateChild(angle > 0.0f ? "Bar1" : "Bar2");
        bar->SetSizeDelta({40.0f, 7.0f});
        bar->SetRotation(angle);
        // The two crossed bars draw the X; they ignore touches so that a tap on them reaches the
        // button underneath.
        bar->AddComponent<Image>()->SetRaycastTarget(false);
    }

    debugger->_backKey = ScopedSubscription<>(FrameEvents::Input(), [] {
        if (Input::TakeBackPressed()) {
            HouseAdDebugger::Close();
        }
    });
    debugger->Refresh();
    return debugger;
}

void HouseAdDebugger::Close() {
    if (CurrentDebugger) {
        // Ends the back-key subscription right here, without depending on when the destroyed
        // component itself is released.
        CurrentDebugger->_backKey.Reset();
        Node::Destroy(CurrentDebugger->GetNode());
        CurrentDebugger = nullptr;
    }
}

HouseAdDebugger* HouseAdDebugger::Current() { return CurrentDebugger; }

const std::string& HouseAdDebugger::Shown() const { return _text->GetText(); }

void HouseAdDebugger::Refresh() {
    std::string text;
    // A missing callback is treated like an empty report, which shows the "No ad units yet." line.
    for (const std::string& line : _report ? _report() : std::vector<std::string>{}) {
        text += line + "\n\n";
    }
    _text->SetText(text.empty() ? std::string("No ad units yet.") : text);
}

void HouseAdDebugger::Update() {
    _sinceRefresh += Time::DeltaTime();
    if (_sinceRefresh >= 1.0) {
        // Starts again from zero instead of carrying the remainder, so a long frame causes one
        // refresh and not several in a row.
        _sinceRefresh = 0.0;
        Refresh();
    }
}

void HouseAdDebugger::OnDestroy() {
    // The check matters when an older debugger is torn down after a new one has opened: it must
    // not clear the new one's pointer.
    if (CurrentDebugger == this) {
        CurrentDebugger = nullptr;
    }
}

}  // namespace orvia
