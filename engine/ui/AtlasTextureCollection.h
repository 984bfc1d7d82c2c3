#pragma once

namespace krv::content
{

// A collection of atlas textures read from an atlas description, content object of type 'atxc'
// (never cached: every request reads the file). It enters each named atlas texture into the
// content manager's cache under its own name.
class CAtlasTextureCollection;

} // namespace krv::content
