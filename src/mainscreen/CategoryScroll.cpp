#include "mainscreen/CategoryScroll.h"

namespace orvia {

// The drag area is all template code; this keeps its one instantiation in one place.
template class SnapScrollView<CategoryContainer>;

}  // namespace orvia
