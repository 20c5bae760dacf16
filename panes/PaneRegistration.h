#pragma once

// Fills the pane registry with the panes of the document and preferences windows. A pane whose
// own controller is not written yet is the bare pane base: an empty view that saves its size.
void registerPanes();
