/*
 * Passes both tutorial values straight through to PreferenceStore and keeps no copy; the flag and
 * the count are separate entries, so setting one leaves the other as it was.
 */
#include "input/TutorialData.h"

#include "engine/io/PreferenceStore.h"

namespace orvia {

bool TutorialData::IsZoomTutorialComplete() { return PreferenceStore::GetInt(IsZoomTutorialCompleteKey, 0) == 1; }

void TutorialData::SetIsZoomTutorialComplete(bool isComplete) {
    PreferenceStore::SetInt(IsZoomTutorialCompleteKey, isComplete ? 1 : 0);
}

int TutorialData::TotalCompletedZoomTutorial() { return PreferenceStore::GetInt(TotalCompletedZoomTutorialKey, 0); }

void TutorialData::SetTotalCompletedZoomTutorial(int total) {
    PreferenceStore::SetInt(TotalCompletedZoomTutorialKey, total);
}

}  // namespace orvia
