#pragma once
#include "pc/text_adapter.hpp"

namespace vz {

// XCLS: every cell becomes a blank in attribute background * 16 + foreground.
void XCLS(TextAdapter& screen, int foreground, int background);

// BOX: a single-line frame from (top, left) to (bottom, right), blank inside.
void BOX(TextAdapter& screen, int top, int left, int bottom, int right, int foreground, int background);

}  // namespace vz
