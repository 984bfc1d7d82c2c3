#pragma once

#include <string>
#include <vector>

#include "tools/artgen/Canvas.h"

namespace artgen
{

// Packs named pictures onto one atlas page, shelf by shelf from the tallest, and writes the page
// with its atlas collection ("AtlasTextureCollection" with one "a" for the page and one "t" per
// picture, rectangles as x1;y1;x2;y2).
class CAtlasPacker
{
public:
    // The page is pageWidth wide and as high as the pictures need (a power of two).
    CAtlasPacker(std::string collectionPath, std::string pagePath, int pageWidth);

    void add(const std::string& name, const CCanvas& picture);
    // Writes both files; false with a message when a picture is wider than the page or a file
    // cannot be written.
    bool write() const;

    const std::string& collectionPath() const { return m_collectionPath; }

private:
    struct SEntry
    {
        std::string name;
        CCanvas picture;
        int x = 0;
        int y = 0;
    };

    std::string m_collectionPath;
    std::string m_pagePath;
    int m_pageWidth;
    std::vector<SEntry> m_entries;
};

} // namespace artgen
