/*
 * Pins down how SRenderMaterial starts out, compares, takes flags and copies. The tests change
 * fields or call setFlag(), then look at the result through the fields or through operator!=. Two
 * rules run through them: layerCount limits which layers are compared, copied and, for some flags,
 * set, and a texture matrix belongs to one material and is compared by address. The tests on
 * copying and comparing therefore depend on each other's rules.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/video/Material.h"

using namespace krv;
using namespace krv::video;

namespace
{

// The same n gives the same pointer each time and different values give different ones, which is
// all that comparing and copying need. n must be 0 to 7.
content::CTextureContent* fakeTexture(int n)
{
    // Layers only compare texture pointers; these are never dereferenced.
    static char slots[8];
    return reinterpret_cast<content::CTextureContent*>(&slots[n]);
}

} // namespace

TEST(Material, DefaultsAreTheDocumentedValues)
{
    const SRenderMaterial m;
    EXPECT_EQ(m.type, 0);
    EXPECT_EQ(m.ambientColor.color, 0xFFFFFFFFu);
    EXPECT_EQ(m.diffuseColor.color, 0xFFFFFFFFu);
    EXPECT_EQ(m.emissiveColor.color, 0u);
    EXPECT_EQ(m.specularColor.color, 0xFFFFFFFFu);
    EXPECT_EQ(m.lineWidth, 1.0f);
    // Since all four layers are in use by default, a change in layers[3] counts until a test
    // lowers this.
    EXPECT_EQ(m.layerCount, 4u);
    EXPECT_EQ(m.colorWriteMask, 15);
    EXPECT_EQ(m.vertexColorTarget, 1);
    EXPECT_EQ(m.smoothShading, 1);
    EXPECT_EQ(m.lighting, 1);
    EXPECT_EQ(m.depthWrite, 1);
    EXPECT_EQ(m.cullBack, 1);
    EXPECT_EQ(m.cullFront, 0);
    EXPECT_EQ(m.depthTest, DEPTH_TEST_LESS_EQUAL);
    EXPECT_EQ(m.antiAliasMode, 5);
    for (const SMaterialLayer& layer : m.layers)
    {
        EXPECT_EQ(layer.texture, nullptr);
        // There is no matrix until getTextureMatrix() is called on the layer, so a null pointer
        // means none was asked for.
        EXPECT_EQ(layer.textureMatrix, nullptr);
        EXPECT_EQ(layer.bilinear, 1);
        EXPECT_EQ(layer.trilinear, 0);
        EXPECT_EQ(layer.wrapMode, 0);
    }
    // The table is indexed by material type. Inserting or removing a name before index 28 shifts
    // the entry found there, so these samples guard the order.
    EXPECT_STREQ(MATERIAL_TYPE_NAMES[0], "solid");
    EXPECT_STREQ(MATERIAL_TYPE_NAMES[9], "detail_map");
    EXPECT_STREQ(MATERIAL_TYPE_NAMES[24], "sprite_color_modulate");
    EXPECT_STREQ(MATERIAL_TYPE_NAMES[28], "sprite_2t_alpha_modulate_color2");
}

TEST(Material, EveryComparedItemMakesMaterialsDiffer)
{
    // Each entry moves one item away from its default; a value equal to the default would make the
    // test fail. The matrix entry only calls getTextureMatrix(), as having a matrix at all already
    // differs from having none. A field newly added to the comparison needs an entry here.
    const std::vector<std::pair<const char*, std::function<void(SRenderMaterial&)>>> changes = {
        {"type", [](SRenderMaterial& m) { m.type = 24; }},
        {"ambient", [](SRenderMaterial& m) { m.ambientColor = core::CColor(1u); }},
        {"diffuse", [](SRenderMaterial& m) { m.diffuseColor = core::CColor(1u); }},
        {"emissive", [](SRenderMaterial& m) { m.emissiveColor = core::CColor(1u); }},
        {"specular", [](SRenderMaterial& m) { m.specularColor = core::CColor(1u); }},
        {"specularPower", [](SRenderMaterial& m) { m.specularPower = 2.0f; }},
        {"blendParameter", [](SRenderMaterial& m) { m.blendParameter = 0.5f; }},
        {"secondParameter", [](SRenderMaterial& m) { m.secondParameter = 0.5f; }},
        {"lineWidth", [](SRenderMaterial& m) { m.lineWidth = 2.0f; }},
        {"wireframe", [](SRenderMaterial& m) { m.wireframe = 1; }},
        {"pointCloud", [](SRenderMaterial& m) { m.pointCloud = 1; }},
        {"smoothShading", [](SRenderMaterial& m) { m.smoothShading = 0; }},
        {"lighting", [](SRenderMaterial& m) { m.lighting = 0; }},
        {"depthTest", [](SRenderMaterial& m) { m.depthTest = DEPTH_TEST_ALWAYS; }},
        {"depthWrite", [](SRenderMaterial& m) { m.depthWrite = 0; }},
        {"cullBack", [](SRenderMaterial& m) { m.cullBack = 0; }},
        {"cullFront", [](SRenderMaterial& m) { m.cullFront = 1; }},
        {"fog", [](SRenderMaterial& m) { m.fog = 1; }},
        {"normalizeNormals", [](SRenderMaterial& m) { m.normalizeNormals = 1; }},
        {"additiveBlend", [](SRenderMaterial& m) { m.additiveBlend = 1; }},
        {"antiAliasMode", [](SRenderMaterial& m) { m.antiAliasMode = 0; }},
        {"colorWriteMask", [](SRenderMaterial& m) { m.colorWriteMask = 0; }},
        {"layerCount", [](SRenderMaterial& m) { m.layerCount = 1; }},
        {"vertexColorTarget", [](SRenderMaterial& m) { m.vertexColorTarget = 0; }},
        {"layer texture", [](SRenderMaterial& m) { m.layers[3].texture = fakeTexture(0); }},
        {"layer wrapMode", [](SRenderMaterial& m) { m.layers[1].wrapMode = 2; }},
        {"layer bilinear", [](SRenderMaterial& m) { m.layers[0].bilinear = 0; }},
        {"layer trilinear", [](SRenderMaterial& m) { m.layers[0].trilinear = 1; }},
        {"layer anisotropy", [](SRenderMaterial& m) { m.layers[2].anisotropy = 4; }},
        {"layer lodBias", [](SRenderMaterial& m) { m.layers[0].lodBias = -2; }},
        {"layer matrix", [](SRenderMaterial& m) { m.layers[0].getTextureMatrix(); }},
    };
    for (const auto& [name, change] : changes)
    {
        SCOPED_TRACE(name);
        // Fresh materials for each entry, so that one change can't hide that the next goes
        // unnoticed.
        const SRenderMaterial a;
        SRenderMaterial b;
        change(b);
        EXPECT_TRUE(a != b);
        // Checked from both sides because the operands may differ in what limits the comparison,
        // as with layerCount 4 against 1.
        EXPECT_TRUE(b != a);
    }
}

TEST(Material, EqualMaterialsAndWhatIsNotCompared)
{
    SRenderMaterial a, b;
    EXPECT_FALSE(a != b);
    b.lineWidth = 1.0f;
    EXPECT_FALSE(a != b);

    // Layers at and above layerCount are not compared.
    a.layerCount = b.layerCount = 3;
    // Index 3 is the first layer outside a count of 3, so this also catches a loop that runs one
    // layer too far.
    b.layers[3].texture = fakeTexture(1);
    EXPECT_FALSE(a != b);

    // Texture matrices compare by identity: equal values in two matrices still differ.
    SRenderMaterial c, d;
    c.layers[0].getTextureMatrix();
    d.layers[0].getTextureMatrix();
    // It follows that a copy of a material with a matrix differs from its source, because copying
    // gives it a matrix of its own.
    EXPECT_TRUE(c != d);
}

TEST(Material, SetFlagSetsOneSwitch)
{
    SRenderMaterial m;
    // Two of the four layers are in use, which separates the flags that stop at layerCount from
    // the one that doesn't.
    m.layerCount = 2;
    m.setFlag(EMF_ANISOTROPY, 1);
    // Anisotropy reaches all four layers whatever the count, and 1 is stored as 255 rather than as
    // given.
    for (const SMaterialLayer& layer : m.layers)
        EXPECT_EQ(layer.anisotropy, 255);
    m.setFlag(EMF_ANISOTROPY, 0);
    EXPECT_EQ(m.layers[3].anisotropy, 0);

    // Bilinear, trilinear and wrap mode touch only layers 0 and 1 here; layers 2 and 3 keep their
    // defaults.
    m.setFlag(EMF_BILINEAR, 0);
    EXPECT_EQ(m.layers[0].bilinear, 0);
    EXPECT_EQ(m.layers[1].bilinear, 0);
    EXPECT_EQ(m.layers[2].bilinear, 1);
    EXPECT_EQ(m.layers[3].bilinear, 1);
    m.setFlag(EMF_TRILINEAR, 1);
    m.setFlag(EMF_WRAP_MODE, 3);
    EXPECT_EQ(m.layers[1].trilinear, 1);
    EXPECT_EQ(m.layers[2].trilinear, 0);
    EXPECT_EQ(m.layers[1].wrapMode, 3);
    EXPECT_EQ(m.layers[2].wrapMode, 0);

    // Not stored as a mask: the nonzero 7 turns on all four bits, giving 15, and 0 clears them.
    m.setFlag(EMF_COLOR_WRITE_MASK, 7);
    EXPECT_EQ(m.colorWriteMask, 15);
    m.setFlag(EMF_COLOR_WRITE_MASK, 0);
    EXPECT_EQ(m.colorWriteMask, 0);
    m.setFlag(EMF_ANTI_ALIAS, 0);
    EXPECT_EQ(m.antiAliasMode, 0);
    // 9 is stored as 1, unlike the plain byte flags below, which keep the value they are given.
    m.setFlag(EMF_ANTI_ALIAS, 9);
    EXPECT_EQ(m.antiAliasMode, 1);
    m.setFlag(EMF_VERTEX_COLOR_TARGET, 0);
    EXPECT_EQ(m.vertexColorTarget, 0);

    // Pairs a flag with a pointer to the member it should set, so one loop can check them all.
    struct SByteFlag
    {
        u32 flag;
        u8 SRenderMaterial::*field;
    };
    const SByteFlag byteFlags[] = {
        {EMF_WIREFRAME, &SRenderMaterial::wireframe},
        {EMF_POINT_CLOUD, &SRenderMaterial::pointCloud},
        {EMF_SMOOTH_SHADING, &SRenderMaterial::smoothShading},
        {EMF_LIGHTING, &SRenderMaterial::lighting},
        {EMF_DEPTH_TEST, &SRenderMaterial::depthTest},
        {EMF_DEPTH_WRITE, &SRenderMaterial::depthWrite},
        {EMF_CULL_BACK, &SRenderMaterial::cullBack},
        {EMF_CULL_FRONT, &SRenderMaterial::cullFront},
        {EMF_FOG, &SRenderMaterial::fog},
        {EMF_NORMALIZE_NORMALS, &SRenderMaterial::normalizeNormals},
    };
    for (const SByteFlag& f : byteFlags)
    {
        SCOPED_TRACE(f.flag);
        SRenderMaterial n;
        // 6 must arrive unchanged. Cutting it down to 0 or 1 would lose the comparison modes that
        // depthTest holds.
        n.setFlag(f.flag, 6);
        EXPECT_EQ(n.*(f.field), 6);
    }

    // Any other value changes nothing.
    const SRenderMaterial before;
    SRenderMaterial after;
    // Writing 0 shows up in any compared field whose default isn't 0, such as lighting or
    // depthWrite; a stray write to fog, already 0, would go unseen.
    after.setFlag(3, 0);
    after.setFlag(131072, 0);
    EXPECT_FALSE(before != after);
}

TEST(Material, CopyingCopiesTheUsedLayersAndOwnsItsMatrices)
{
    SRenderMaterial source;
    source.type = EMT_SPRITE_COLOR_MODULATE;
    source.diffuseColor = core::CColor(0x80FF0000u);
    source.additiveBlend = 1;
    source.layers[0].texture = fakeTexture(2);
    // The call creates the matrix, and the 5 marks its values so that the copy can be recognised.
    source.layers[0].getTextureMatrix()[12] = 5.0f;

    SRenderMaterial target;
    target = source;
    EXPECT_EQ(target.type, EMT_SPRITE_COLOR_MODULATE);
    EXPECT_EQ(target.diffuseColor.color, 0x80FF0000u);
    EXPECT_EQ(target.additiveBlend, 1);
    EXPECT_EQ(target.layers[0].texture, fakeTexture(2));
    ASSERT_NE(target.layers[0].textureMatrix, nullptr);
    // Two materials must never share a matrix: each frees its own, so a shared one would be left
    // dangling by the first to do so.
    EXPECT_NE(target.layers[0].textureMatrix, source.layers[0].textureMatrix);
    EXPECT_EQ((*target.layers[0].textureMatrix)[12], 5.0f);

    // Both have a matrix: the values are copied into the one the target has.
    core::CMatrix4* kept = target.layers[0].textureMatrix;
    source.layers[0].getTextureMatrix()[12] = 7.0f;
    target = source;
    // The matrix is reused rather than replaced, so a pointer to it stays valid across this kind
    // of assignment.
    EXPECT_EQ(target.layers[0].textureMatrix, kept);
    EXPECT_EQ((*kept)[12], 7.0f);

    // A source without a matrix frees the target's.
    const SRenderMaterial plain;
    // kept points to freed memory after this and must not be read again.
    target = plain;
    EXPECT_EQ(target.layers[0].textureMatrix, nullptr);
    EXPECT_EQ(target.layers[0].texture, nullptr);

    // Layers at and above the source's layerCount keep the target's values.
    SRenderMaterial few;
    few.layerCount = 1;
    SRenderMaterial many;
    many.layers[1].texture = fakeTexture(3);
    // Only layer 0 is copied, yet the count becomes 1. The old texture in layer 1 is out of use
    // but still there, and would count again if layerCount were raised.
    many = few;
    EXPECT_EQ(many.layerCount, 1u);
    EXPECT_EQ(many.layers[1].texture, fakeTexture(3));

    // Self-assignment and the copy constructor.
    source = *&source;
    // An assignment that freed or reset the target's matrix before reading the source would lose
    // the 7 here.
    EXPECT_EQ((*source.layers[0].textureMatrix)[12], 7.0f);
    const SRenderMaterial copy(source);
    EXPECT_NE(copy.layers[0].textureMatrix, source.layers[0].textureMatrix);
    // copy is const, so this reads the matrix it already has through the const form of the call.
    EXPECT_EQ(copy.layers[0].getTextureMatrix()[12], 7.0f);
}

TEST(Material, ALayerCountAboveFourStaysInsideTheLayers)
{
    SRenderMaterial wild;
    // There are only four layers, so setFlag(), the assignment and the comparison must each stop
    // at four by themselves.
    wild.layerCount = 1000;
    wild.setFlag(EMF_BILINEAR, 0);
    SRenderMaterial copy;
    copy = wild;
    // The count is copied as it stands, not cut to 4, so other code that walks the layers by
    // layerCount needs its own limit.
    EXPECT_EQ(copy.layerCount, 1000u);
    EXPECT_FALSE(copy != wild);
}
