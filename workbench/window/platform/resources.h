// Makes the pictures (":/velna/...") available; safe to call repeatedly.
#pragma once

namespace velna::ui {

void InitResources();

}  // namespace velna::ui
