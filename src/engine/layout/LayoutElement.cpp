#include "engine/layout/LayoutElement.h"

#include "engine/layout/LayoutRebuilder.h"
#include "engine/core/Node.h"

namespace orvia {

void LayoutElement::SetDirty() {
    // A disabled element still marks: its sizes stopped counting, which changes the layout.
    Node* node = GetNode();
    if (node && node->ActiveInHierarchy()) {
        LayoutRebuilder::MarkLayoutForRebuild(node);
    }
}

}  // namespace orvia
