// The drawing data of the editor's session, released when the editor's display ends.
#pragma once

namespace zk::editor {

// Marks the session's drawing data as made (a map was opened for drawing).
void MarkSessionGraphicsCreated();
bool SessionGraphicsCreated();
// Once per made session, at the end of the program: the world drawing's data (the whole-map
// ground image, the screen sectors, the terrain sections, the animation overlay), then the
// animation layer's effects (lasers, time-lapser particles, Siberite sparkles, warp flashes,
// double-laser beams) and the six laser picture sets. The editor's own water image is not
// touched: it belongs to the open mission. A second release does nothing.
void ReleaseSessionGraphics();
void ReleaseLaserSets();

}  // namespace zk::editor
