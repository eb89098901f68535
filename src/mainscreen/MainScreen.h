#pragma once

#include "ui/ViewScene.h"

namespace orvia {

class Node;

// The entry of "Main". For now it lists the catalogue's categories by name with their number of
// pictures; the level browser replaces the list. The back action asks whether to leave the game
// (ExitPopup). The list is filled when the scene prepares itself (OpenStart, run by the
// main-screen transition before the loading indicator goes). Main thread only.
class MainScreen final : public ViewScene {
public:
    static constexpr const char* SceneName = "Main";

    static void Build(Node& root);

    void BackPressed() override;

    void SetList(Node* content) { _list = content; }

protected:
    Task<> OnOpenStart() override;

private:
    void FillList();

    Handle<Node> _list;
};

}  // namespace orvia
