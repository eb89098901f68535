/*
 * Marks the component's node to survive scene loads on waking.
 */
#include "ads/AdViewInitializer.h"

#include "tasks/MainThreadHelper.h"

namespace orvia {

void AdViewInitializer::Awake() { MainThreadHelper::ToDoNotDestroy(GetNode()); }

}  // namespace orvia
