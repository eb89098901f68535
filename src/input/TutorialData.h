#pragma once

namespace orvia {

// What the player has learnt of the tutorials, in the preference store: whether the zoom
// tutorial is complete ("IsZoomTutorialComplete", 1 when it is; anything else, or nothing, means
// not) and how many zoom flows the player finished by zooming ("TotalCompletedZoomTutorial";
// nothing reads as 0). Static; main thread only.
class TutorialData {
public:
    static constexpr const char* IsZoomTutorialCompleteKey = "IsZoomTutorialComplete";
    static constexpr const char* TotalCompletedZoomTutorialKey = "TotalCompletedZoomTutorial";

    static bool IsZoomTutorialComplete();
    static void SetIsZoomTutorialComplete(bool isComplete);

    static int TotalCompletedZoomTutorial();
    static void SetTotalCompletedZoomTutorial(int total);
};

}  // namespace orvia
