// Which building the map announces after a won level: the table of the campaign names one for
// some levels; the levels' own files say where each kind can first be built, so that a building is
// announced before the first level that lets it be built and never after a level that already did.
#include "engine/core/ReferenceHolder.h"
#include "engine/device/Device.h"
#include "engine/io/VirtualFileSystem.h"
#include "engine/io/XmlReader.h"
#include "game/level/AchivController.h"
#include "game/level/GraphMov.h"

namespace game
{

namespace
{

struct SBuildingKind
{
    const char* name;
    bool GGraphMov::*allowed;
};

// In the order the announcements prefer them.
const SBuildingKind BUILDING_KINDS[] = {{"Farm", &GGraphMov::farmButton},
                                        {"Mill", &GGraphMov::millButton},
                                        {"Lumbercamp", &GGraphMov::lumbercampButton},
                                        {"Mine", &GGraphMov::mineButton},
                                        {"Factory", &GGraphMov::factoryButton}};

// The first level up to `last` whose graph file lets the kind be built; 0 when none does, -1 when
// no level file can be read at all (then nothing is known).
krv::s32 firstLevelAllowing(bool GGraphMov::*allowed, krv::s32 last)
{
    krv::CDevice* device = krv::CDevice::getExistingInstance();
    krv::io::IVirtualFileSystem* files = device != nullptr ? device->getFileSystem() : nullptr;
    if (files == nullptr)
    {
        return -1;
    }
    bool anyRead = false;
    for (krv::s32 level = 1; level <= last; ++level)
    {
        krv::CReferenceHolder<krv::io::CXmlDocumentReader> reader(files->createXmlReader(
            krv::core::CStringW(krv::core::CString("scenes/graph/Level").append(level).append("Graph.xml"))));
        if (!reader)
        {
            continue;
        }
        anyRead = true;
        GGraphMov graph;
        graph.readGraphFile(reader.get());
        if (graph.*allowed)
        {
            return level;
        }
    }
    return anyRead ? 0 : -1;
}

} // namespace

bool GAchivController::announceBuilding(const char* name, krv::s32 level) const
{
    for (const SBuildingKind& kind : BUILDING_KINDS)
    {
        if (krv::core::CString(name) == kind.name)
        {
            const krv::s32 first = firstLevelAllowing(kind.allowed, level);
            if (first > 0)
            {
                return false;
            }
        }
    }
    announce(name);
    return true;
}

void GAchivController::announceNextLevelsBuilding(krv::s32 level) const
{
    // Only the campaign's plain levels lead on to a next level of their own.
    if (level < 1 || level >= 1000)
    {
        return;
    }
    // Every kind the next level is the first to let be built, each in its own announcement.
    for (const SBuildingKind& kind : BUILDING_KINDS)
    {
        if (firstLevelAllowing(kind.allowed, level + 1) == level + 1)
        {
            announce(kind.name);
        }
    }
}

} // namespace game
