#pragma once

namespace krv::content
{

// The bitmap font, content object of type 'font' (shared: every request for a path gets the same
// font with a new reference). It is obtained only through the content manager; the "font"
// property value holds a counted reference to it and reads its content key for the path.
class CBitmapFont;

} // namespace krv::content
