/*
 * Collects named pictures and lays them out on one page in rows, from the tallest to the lowest.
 * Adding only stores a copy; the layout, the page image and the XML that names each rectangle are
 * all made when the atlas is written. The page comes first and the XML second, so a picture that
 * is too wide stops the work before either file is touched.
 */
#include "tools/artgen/AtlasPacker.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>

namespace artgen
{

namespace
{

// Pixels left free around each picture, so that filtering never reads a neighbour.
constexpr int PADDING = 2;

} // namespace

CAtlasPacker::CAtlasPacker(std::string collectionPath, std::string pagePath, int pageWidth)
    : m_collectionPath(std::move(collectionPath)), m_pagePath(std::move(pagePath)), m_pageWidth(pageWidth)
{
}

void CAtlasPacker::add(const std::string& name, const CCanvas& picture)
{
    m_entries.push_back(SEntry{name, picture});
}

bool CAtlasPacker::write() const
{
    // Positions are set on a copy, so the stored entries stay unchanged and writing again starts
    // from the same state.
    std::vector<SEntry> entries = m_entries;
    // Indices are sorted instead of the entries, so the XML can still list the pictures in the
    // order they were added.
    std::vector<std::size_t> order(entries.size());
    std::iota(order.begin(), order.end(), 0);
    // Tallest first; equal heights keep the description's order.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b)
                     { return entries[a].picture.height() > entries[b].picture.height(); });
    int x = PADDING;
    int y = PADDING;
    int shelfHeight = 0;
    for (std::size_t index : order)
    {
        SEntry& entry = entries[index];
        const int w = entry.picture.width();
        const int h = entry.picture.height();
        // Checked before the row is changed, since a picture this wide would not fit on an empty
        // row either.
        if (w + 2 * PADDING > m_pageWidth)
        {
            std::fprintf(stderr, "artgen: %s (%d wide) does not fit on the page of %s\n", entry.name.c_str(),
                         w, m_collectionPath.c_str());
            return false;
        }
        // On a page 512 wide, pictures of 200x200, 240x64 and 240x64 start at x 2 and 204; the
        // third would need 446 + 240 + 2 = 688, so it opens a new row at x 2, y 2 + 200 + 2 = 204.
        if (x + w + PADDING > m_pageWidth)
        {
            x = PADDING;
            y += shelfHeight + PADDING;
            shelfHeight = 0;
        }
        entry.x = x;
        entry.y = y;
        x += w + PADDING;
        shelfHeight = std::max(shelfHeight, h);
    }
    // Doubles until the last row and its margin fit: 204 + 64 + 2 = 270 gives 512. An atlas
    // without pictures gets a height of 4.
    int pageHeight = 1;
    while (pageHeight < y + shelfHeight + PADDING)
    {
        pageHeight *= 2;
    }

    CCanvas page(m_pageWidth, pageHeight);
    for (const SEntry& entry : entries)
    {
        page.blit(entry.picture, entry.x, entry.y);
    }
    if (!page.writePng(m_pagePath))
    {
        return false;
    }

    std::ofstream out(m_collectionPath, std::ios::binary);
    if (!out)
    {
        std::fprintf(stderr, "artgen: cannot write %s\n", m_collectionPath.c_str());
        return false;
    }
    // The page is named relative to the collection's folder.
    const std::string pageName =
        std::filesystem::path(m_pagePath)
            .lexically_relative(std::filesystem::path(m_collectionPath).parent_path());
    out << "<?xml version=\"1.0\"?>\n<AtlasTextureCollection>\n\t<a f=\"" << pageName << "\" />\n";
    for (const SEntry& entry : entries)
    {
        // The right and bottom edges are position plus size, one past the last pixel, so a picture
        // of 200x200 at 2, 2 is written as 2;2;202;202.
        out << "\t<t n=\"" << entry.name << "\" i=\"0\" r=\"" << entry.x << ';' << entry.y << ';'
            << entry.x + entry.picture.width() << ';' << entry.y + entry.picture.height() << "\" />\n";
    }
    out << "</AtlasTextureCollection>\n";
    return static_cast<bool>(out);
}

} // namespace artgen
