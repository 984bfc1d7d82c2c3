// 100 KB of word-wrapped, justified text laid out, placed and batched into quads for the null
// driver, per glyph, beside the limit of the work: a loop that only sums the same glyphs' advances.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/UiBench/UiBenchSupport.h"
#include "engine/ui/TextNode.h"
#include "engine/video/QuadBatcher.h"

using namespace krv;

namespace
{

constexpr int TEXT_BYTES = 100 * 1024;

// Words of 1 to 9 letters, sentences ending in punctuation, a paragraph break now and then.
core::CStringW makeText()
{
    std::u16string text;
    unsigned state = 12345;
    while (text.size() < static_cast<std::size_t>(TEXT_BYTES))
    {
        state = state * 1103515245u + 12345u;
        const int length = 1 + static_cast<int>((state >> 16) % 9);
        for (int i = 0; i < length; ++i)
            text += static_cast<char16_t>(u'a' + (state >> (i + 3)) % 26);
        const unsigned pick = (state >> 8) % 40;
        text += pick == 0 ? u".\n" : pick < 4 ? u", " : u" ";
    }
    return core::CStringW(text.c_str());
}

void BM_TextNodeLayoutAndBatch(benchmark::State& state)
{
    bench::SUiBench ui;
    content::CFont* font = ui.makeFont();
    const core::CStringW text = makeText();
    scene::CTextNode* node =
        new scene::CTextNode(content::SContentKey(ui.manager, core::CStringW()), nullptr, nullptr);
    node->setBounds(core::CVector3d(600, 10000, 0));
    node->setHAlign(4);
    node->setWordWrap(true);
    node->setFont(font);
    video::CQuadBatcher* batcher = ui.driver->getQuadBatcher();
    bool flip = false;
    for (auto _ : state)
    {
        // A change of text lays out and places again; the frame then batches the quads.
        node->setText(flip ? text + u" " : text);
        flip = !flip;
        batcher->begin();
        node->render(ui.driver, nullptr);
        batcher->end();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<s64>(text.length()));
    state.counters["quads"] = static_cast<double>(node->getGlyphQuadCount());
    node->release();
    font->release();
}
BENCHMARK(BM_TextNodeLayoutAndBatch)->Unit(benchmark::kMillisecond);

void BM_SumOfAdvancesLimit(benchmark::State& state)
{
    bench::SUiBench ui;
    content::CFont* font = ui.makeFont();
    const core::CStringW text = makeText();
    const wchar* units = text.cStr();
    const u32 length = text.length();
    for (auto _ : state)
    {
        f32 sum = 0.0f;
        for (u32 i = 0; i < length; ++i)
        {
            const content::SFontGlyph& glyph = font->getGlyph(units[i]);
            sum += glyph.before.x + glyph.width + glyph.after.x;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<s64>(length));
    font->release();
}
BENCHMARK(BM_SumOfAdvancesLimit)->Unit(benchmark::kMillisecond);

} // namespace
