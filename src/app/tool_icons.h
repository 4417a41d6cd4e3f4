#pragma once
// Pictures of the window's commands: the desktop theme's icon of a standard name
// (freedesktop icon naming), or a drawn picture of the same meaning where the theme has none.

#include <QIcon>

namespace qb6::app {

// `name` is one of: document-open, document-print, go-previous, go-next, zoom-original,
// zoom-fit-width, zoom-fit-best, zoom-in, zoom-out, view-markers.
QIcon ToolIcon(const char* name);

// The drawn picture alone (what ToolIcon falls back to); null for a name not listed above.
QIcon DrawnToolIcon(const char* name);

}  // namespace qb6::app
