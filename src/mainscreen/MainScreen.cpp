#include "mainscreen/MainScreen.h"

#include "app/ExitPopup.h"
#include "content/Category.h"
#include "content/DataMap.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/CanvasScaler.h"
#include "engine/ContentSizeFitter.h"
#include "engine/Image.h"
#include "engine/LayoutElement.h"
#include "engine/Node.h"
#include "engine/RectMask.h"
#include "engine/ScrollView.h"
#include "engine/ShapeTextures.h"
#include "engine/Text.h"
#include "engine/VerticalLayoutGroup.h"
#include "localization/Texts.h"
#include "ui/PopupManager.h"
#include "ui/Theme.h"

#include <string>

namespace orvia {

namespace {

constexpr float HeaderHeight = 220.0f;
constexpr float Margin = 60.0f;
constexpr float RowHeight = 140.0f;

}  // namespace

void MainScreen::Build(Node& root) {
    root.CreateChild("Main Camera")->AddComponent<orvia::Camera>()->SetBackgroundColor(Theme::Background);
    Node* canvas = root.CreateChild("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>()->SetMatchWidthOrHeight(Theme::CanvasMatch);

    Node* header = canvas->CreateChild("Header");
    header->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    header->SetPivot({0.5f, 1.0f});
    header->SetSizeDelta({-2.0f * Margin, HeaderHeight});
    Theme::AddText(*header, "Title", Localization::Texts::Label_LevelsGallery(), Theme::TitleSize, FontFace::Bold);

    Node* list = canvas->CreateChild("Categories");
    list->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    list->SetOffsets({Margin, Margin}, {-Margin, -HeaderHeight});
    auto* panel = list->AddComponent<Image>(ShapeTextures::RoundedRect(Theme::PanelRadius));
    panel->SetType(Image::Type::Sliced);
    panel->SetColor(Theme::Surface);
    list->AddComponent<RectMask>();
    auto* scroll = list->AddComponent<ScrollView>();
    scroll->SetHorizontal(false);
    scroll->SetMovementType(ScrollMovementType::Elastic);

    Node* content = list->CreateChild("Content");
    content->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    content->SetPivot({0.5f, 1.0f});
    content->SetSizeDelta({0.0f, 0.0f});
    auto* layout = content->AddComponent<VerticalLayoutGroup>();
    layout->SetPadding(RectOffset{32, 32, 24, 24});
    layout->SetSpacing(8.0f);
    layout->SetControlsChildWidth(true);
    layout->SetControlsChildHeight(true);
    layout->SetForcesChildExpandWidth(true);
    layout->SetForcesChildExpandHeight(false);
    content->AddComponent<ContentSizeFitter>()->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    scroll->SetContent(content);

    auto* screen = root.CreateChild("MainScreen")->AddComponent<MainScreen>();
    screen->SetList(content);
}

void MainScreen::BackPressed() { PopupManager::Open<ExitPopup>(true); }

Task<> MainScreen::OnOpenStart() {
    FillList();
    return Task<>::CompletedTask();
}

void MainScreen::FillList() {
    Node* content = _list.Get();
    if (!content) {
        return;
    }
    while (content->ChildCount() > 0) {
        Node::DestroyImmediate(content->Child(content->ChildCount() - 1));
    }
    for (const std::shared_ptr<Category>& category : DataMap::Data()) {
        Node* row = content->CreateChild("Category " + category->Id());
        row->AddComponent<LayoutElement>()->SetPreferredHeight(RowHeight);
        Text* name = Theme::AddText(*row, "Name", category->Name(), Theme::BodySize + 6.0f, FontFace::Bold,
                                    Theme::Ink, TextAnchor::MiddleLeft);
        name->GetNode()->SetOffsets({24.0f, 0.0f}, {-24.0f, 0.0f});
        Text* count = Theme::AddText(*row, "Count", std::to_string(category->Levels().size()), Theme::BodySize,
                                     FontFace::Regular, Theme::InkSoft, TextAnchor::MiddleRight);
        count->GetNode()->SetOffsets({24.0f, 0.0f}, {-24.0f, 0.0f});
    }
}

}  // namespace orvia
