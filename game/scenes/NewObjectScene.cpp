/*
 * Fills the announcement popup from an object kind and name, and closes it on a press or a left
 * mouse release. Both values must be set before the navigation starts, as
 * GMapScene::openAnnouncement does, because the filling happens in the navigation preview. There
 * fill() switches on the kind: it swaps in pictures named after the object, shows nodes the scene
 * file already holds, and sets the title, name and body texts from lookup keys. Artefact parts go
 * their own way, with the name parsed into numbers that select folder, places and profile keys.
 * Several kinds that need no picture of their own are read from a table.
 */
#include "game/scenes/NewObjectScene.h"

#include "engine/content/ProfileManager.h"
#include "engine/core/Logger.h"
#include "engine/ui/SpriteNode.h"
#include "engine/ui/TextNode.h"

namespace game
{

namespace
{

// Holds x and y only; the constructor adds the common PANEL_Z when it builds the full positions.
struct SPanelPlace
{
    krv::f32 x;
    krv::f32 y;
};

// Where the whole artefact and its three parts sit on the artefact panel, artefact by artefact.
constexpr SPanelPlace ARTEFACT_PLACES[GNewObjectScene::ARTEFACT_COUNT][4] = {
    {{57, 16}, {17, 133}, {61, 148}, {111, 131}}, {{45, 16}, {16, 129}, {44, 149}, {108, 126}},
    {{54, 26}, {13, 128}, {60, 128}, {107, 128}}, {{52, 25}, {26, 127}, {71, 127}, {115, 127}},
    {{49, 25}, {17, 133}, {71, 130}, {111, 134}}, {{38, 30}, {20, 145}, {61, 130}, {102, 130}},
    {{49, 32}, {20, 130}, {80, 129}, {119, 129}}, {{58, 21}, {23, 131}, {64, 139}, {97, 132}},
    {{51, 24}, {25, 132}, {71, 132}, {117, 132}}, {{56, 24}, {14, 127}, {62, 137}, {100, 127}},
    {{54, 13}, {13, 129}, {47, 143}, {105, 132}}, {{48, 18}, {18, 133}, {68, 131}, {110, 141}},
    {{49, 23}, {25, 127}, {70, 127}, {114, 127}}, {{62, 13}, {26, 126}, {71, 126}, {115, 126}},
};
constexpr krv::f32 PANEL_Z = 3.0f;
// Where the hero-level announcement puts the hero's picture, and how large.
const krv::core::CVector3d HERO_PICTURE_POSITION(621.0f, 229.0f, 2.0f);
const krv::core::CVector3d HERO_PICTURE_SCALE(0.7f, 0.7f, 1.0f);

// Accepts a null parent and then returns null, so lookups can be nested without a test between
// them, as for "heroic" inside "levels".
krv::scene::CBaseNode* child(krv::scene::CBaseNode* parent, const char* name)
{
    return parent != nullptr ? parent->findChild(krv::core::CNameId(krv::core::CString(name)), 1) : nullptr;
}

// Null both when the node is missing and when it is not a sprite.
krv::scene::CSpriteNode* spriteChild(krv::scene::CBaseNode* parent, const char* name)
{
    return krv::scene::nodeCast<krv::scene::CSpriteNode>(child(parent, name));
}

void showNode(krv::scene::CBaseNode* node, bool visible)
{
    if (node != nullptr)
    {
        node->setVisible(visible);
    }
}

void playState(krv::scene::CBaseNode* node, const char* state)
{
    if (node != nullptr)
    {
        node->setState(krv::core::CNameId(krv::core::CString(state)), nullptr, krv::core::CNameId());
    }
}

// A scene file without this text node, or with another type of node under the name, simply goes
// without the text.
void setText(krv::scene::CBaseNode* scene, const char* name, const krv::core::CStringW& text)
{
    if (auto* node = krv::scene::nodeCast<krv::scene::CTextNode>(child(scene, name)))
    {
        node->setText(text);
    }
}

// The kinds that show pictures of the scene file as they are: the potion (3), a new kind of level
// (4), the heroic levels (5), the second (6) and the third level set (8).
struct SPlainKind
{
    // Both names are looked up without a null test, so a row has to fill both.
    const char* shown[2];
    // The state played on "levels", or null.
    const char* levelsState;
    // Also shows the "heroic" node that sits inside "levels".
    bool heroic;
    // Hides the scene's "bottom1" node.
    bool hideBottom;
    const char* title;
    // Lookup key like the title and body, but it may be null, which leaves the name line empty.
    const char* name;
    const char* body;
};

// The order of rows matters: fillPlainKind finds its row by arithmetic on the kind. Kinds 3 to 6
// take rows 0 to 3, and kind 8 takes row 4, because kind 7 is filled by its own code.
const SPlainKind PLAIN_KINDS[] = {
    {{"building_image_bg", "speed_bottle"},
     nullptr,
     false,
     false,
     "NewPotionMessage",
     "Cook_bottle_mana",
     "Flask_restore_mana"},
    {{"building_image_bg", "levels"}, "default", false, true, "NewLevelMessage", nullptr, "NewLevel_text"},
    {{"building_image_bg", "levels"},
     "heroic",
     true,
     true,
     "HeroicLevelMessage",
     nullptr,
     "HeroicLevel_text"},
    {{"building_image_bg", "pirates"},
     nullptr,
     false,
     true,
     "NewPiratesLevelMessage",
     nullptr,
     "PiratesSetting_text"},
    {{"building_image_bg", "dino"}, nullptr, false, true, "NewDinoLevelMessage", nullptr, "DinoSetting_text"},
};

} // namespace

// Flattens the table of places into two parallel lists with four entries per artefact: the whole
// one first, then its parts. Part i of artefact n lands at 4 * (n - 1) + i, so part 3 of artefact
// 2 is entry 7. fillArtefactPanel computes the same index, so the layout must stay in step with
// it.
GNewObjectScene::GNewObjectScene(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                                 krv::scene::CSceneManager* sceneManager)
    : GBaseScene(key, parent, sceneManager)
{
    for (krv::s32 n = 1; n <= ARTEFACT_COUNT; ++n)
    {
        const krv::core::CString artefact = "artef" + krv::core::CString(n);
        for (krv::s32 i = 0; i <= ARTEFACT_PARTS; ++i)
        {
            // Entry 0 is the plain name, such as "artef2"; the parts add their number, as in
            // "artef2_3".
            artefactImageNames.pushBack(i == 0 ? artefact : artefact + "_" + krv::core::CString(i));
            const SPanelPlace& place = ARTEFACT_PLACES[n - 1][i];
            artefactImagePositions.pushBack(krv::core::CVector3d(place.x, place.y, PANEL_Z));
        }
    }
}

GNewObjectScene::~GNewObjectScene() = default;

// Built once, on the first call, on top of the base class's table; the empty callback adds no
// entries.
krv::CEventHandlerTable& GNewObjectScene::getEventTable()
{
    static krv::CEventHandlerTable table(GBaseScene::getEventTable(), [](krv::CEventHandlerTable&) {});
    return table;
}

krv::scene::CBaseNode* GNewObjectScene::clone(krv::scene::CBaseNode* parent,
                                              krv::scene::CSceneManager* sceneManager)
{
    return cloneAs<GNewObjectScene>(parent, sceneManager);
}

const krv::core::CStringW& GNewObjectScene::getClassName() const
{
    static const krv::core::CStringW className(u"GNewObjectScene");
    return className;
}

// Accepts only ASCII letters, digits and underscores, so a name put into a picture path can add
// neither a folder nor an extension: "artef3_1" passes, "a/b" and "bg.png" do not. An empty name
// is refused as well. The map's tooltip uses the same test.
bool GNewObjectScene::isPictureName(const krv::core::CString& name)
{
    if (name.isEmpty())
    {
        return false;
    }
    for (krv::u32 i = 0; i < name.length(); ++i)
    {
        const char c = name.cStr()[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && !(c >= '0' && c <= '9') && c != '_')
        {
            return false;
        }
    }
    return true;
}

// Splits a name such as "artef12_3" into artefact 12 and part 3. The two outputs are written only
// on success, so a caller keeps its own values when this returns false.
bool GNewObjectScene::parseArtefactPart(const krv::core::CString& name, krv::s32& artefact, krv::s32& part)
{
    // "artef", one or two digits without a leading zero, "_", one digit.
    const char* text = name.cStr();
    const krv::u32 length = name.length();
    // The length is checked first because the fixed indexes below depend on it: 8 characters for a
    // one-digit artefact, 9 for two digits. It also makes the part digit the last character, so
    // nothing can trail behind it.
    if ((length != 8 && length != 9) || name.subString(0, 5) != "artef" || text[5] < '1' || text[5] > '9')
    {
        return false;
    }
    krv::u32 i = 5;
    krv::s32 number = text[i++] - '0';
    if (length == 9)
    {
        if (text[i] < '0' || text[i] > '9')
        {
            return false;
        }
        number = number * 10 + (text[i++] - '0');
    }
    // Here i stands on the underscore, at 6 or 7 depending on the digits read. The upper limits
    // keep the result inside the table of places: "artef15_1" has the right form but is refused,
    // as is a part 0 or 4.
    if (text[i] != '_' || text[i + 1] < '1' || text[i + 1] > '0' + ARTEFACT_PARTS || number > ARTEFACT_COUNT)
    {
        return false;
    }
    artefact = number;
    part = text[i + 1] - '0';
    return true;
}

// The base class goes first, and an event it reports as handled ends here without filling. The
// preview is also ignored when it leads to another scene.
bool GNewObjectScene::OnEventSceneNotifyNavigatePreview(krv::CEventSceneNotifyNavigatePreview* event)
{
    if (GBaseScene::OnEventSceneNotifyNavigatePreview(event))
    {
        return true;
    }
    if (event->to != this)
    {
        return false;
    }
    return fill();
}

// Returns false only when an artefact panel could not be filled. A missing "Scene", a picture that
// does not load and an unknown kind are tolerated and still return true, which the preview handler
// passes on.
bool GNewObjectScene::fill()
{
    krv::scene::CBaseNode* scene = child(this, "Scene");
    if (scene == nullptr)
    {
        krv::core::CLogger::instance()->log(
            "Announcement: the scene file has no \"Scene\"; nothing is filled", krv::core::LogWarning);
        return true;
    }
    // The hero form's and the building's picture are named after the object.
    const bool pictureName = isPictureName(objectName);
    // Warns only for the kinds that build a path from the name. "EndLevel" is left out because it
    // shows a node of the scene file instead, and kind 1 checks its name by parsing it.
    if (!pictureName && (objectKind == 0 || (objectKind == 2 && objectName != "EndLevel")))
    {
        krv::core::logLine(krv::core::LogWarning, "Announcement: \"%s\" cannot name a picture",
                           objectName.cStr());
    }
    const krv::core::CString picturePath =
        pictureName ? "images/new_object_scene/" + objectName + ".png" : krv::core::CString();
    switch (objectKind)
    {
        case 0:
            // The picture decides: if the name is unusable or the picture does not load, neither
            // the nodes nor the texts of the new form are set.
            if (pictureName && setSpritePicture(spriteChild(scene, "hero_image"), picturePath))
            {
                showNode(child(scene, "hero_image"), true);
                showNode(child(scene, "star"), true);
                setTexts(scene, "NewFormMessage", &objectName, objectName + "_text");
            }
            break;
        case 1:
            return fillArtefactPanel(scene);
        case 2:
            // This name has to be tested before the building branch, since it would also pass as a
            // picture name and be looked for as a file.
            if (objectName == "EndLevel")
            {
                showNode(child(scene, "end_level"), true);
                showNode(child(scene, "bottom1"), false);
                setTexts(scene, "EndGameMessage", nullptr, "end_game_text");
            }
            else if (pictureName && setSpritePicture(spriteChild(scene, "building_image_hg"), picturePath))
            {
                // The castle differs from other buildings only in its state and title. The body
                // key follows the name in both cases, so "Castle" reads "Castle_text".
                const bool castle = objectName == "Castle";
                showNode(child(scene, "building_image_hg"), true);
                showNode(child(scene, "building_image_bg"), true);
                playState(child(scene, "building_image_hg"), castle ? "castle" : "building");
                setTexts(scene, castle ? "NewCastleMessage" : "NewBuildingMessage", &objectName,
                         objectName + "_text");
            }
            break;
        case 7:
            // Borrows the building's sprite for the hero, and moves and scales it only once the
            // hero's picture is in. Unlike the kinds named after an object, this one sets its
            // texts even without the picture.
            if (krv::scene::CSpriteNode* hero = spriteChild(scene, "building_image_hg"))
            {
                if (setSpritePicture(hero, "images/new_object_scene/hero.png"))
                {
                    hero->setPosition(HERO_PICTURE_POSITION);
                    hero->setScale(HERO_PICTURE_SCALE);
                    hero->setVisible(true);
                }
            }
            showNode(child(scene, "bottom1"), false);
            setTexts(scene, "NewHeroLevelMessage", nullptr, "hero_level_text");
            break;
        case 3:
        case 4:
        case 5:
        case 6:
        case 8:
            fillPlainKind(scene);
            break;
        default:
            krv::core::logLine(krv::core::LogWarning, "Announcement: kind %d announces nothing", objectKind);
            break;
    }
    return true;
}

// Writes all three lines each time. A null name clears the name line, so no text from the scene
// file stays there.
void GNewObjectScene::setTexts(krv::scene::CBaseNode* scene, const krv::core::CString& title,
                               const krv::core::CString* name, const krv::core::CString& body)
{
    setText(scene, "TitleText", lookupText(title));
    setText(scene, "NameText", name != nullptr ? lookupText(*name) : krv::core::CStringW());
    setText(scene, "BodyText", lookupText(body));
}

void GNewObjectScene::fillPlainKind(krv::scene::CBaseNode* scene)
{
    // Valid only for the kinds fill() sends here: 3 gives row 0, 6 gives row 3 and 8 gives row 4.
    // A new kind needs both a case there and a row this expression reaches.
    const SPlainKind& kind = PLAIN_KINDS[objectKind == 8 ? 4 : objectKind - 3];
    for (const char* name : kind.shown)
    {
        showNode(child(scene, name), true);
    }
    if (kind.heroic)
    {
        showNode(child(child(scene, "levels"), "heroic"), true);
    }
    if (kind.levelsState != nullptr)
    {
        playState(child(scene, "levels"), kind.levelsState);
    }
    if (kind.hideBottom)
    {
        showNode(child(scene, "bottom1"), false);
    }
    // setTexts takes a pointer to the name, so the string needs a local that lives through the
    // call.
    const krv::core::CString name(kind.name != nullptr ? kind.name : "");
    setTexts(scene, kind.title, kind.name != nullptr ? &name : nullptr, kind.body);
}

// Shows the whole artefact with the announced part and the parts already found. It returns false
// before touching any part or text if the name does not parse or the background does not load.
bool GNewObjectScene::fillArtefactPanel(krv::scene::CBaseNode* scene)
{
    krv::s32 artefact = 0;
    krv::s32 part = 0;
    if (!parseArtefactPart(objectName, artefact, part))
    {
        // Only the fourteen artefacts' parts have places on the panel.
        krv::core::logLine(krv::core::LogWarning, "Announcement: \"%s\" names no artefact part",
                           objectName.cStr());
        return false;
    }
    // Start of this artefact's four entries in the list the constructor filled: artefact 3 starts
    // at 8, its parts follow at 9 to 11.
    const krv::s32 base = 4 * (artefact - 1);
    const krv::core::CString folder = "images/awards/panel_artef/" + krv::core::CString(artefact) + "/";
    krv::scene::CSpriteNode* panel = spriteChild(scene, "artef_image_bg");
    if (!setSpritePicture(panel, folder + "bg.png"))
    {
        krv::core::logLine(krv::core::LogWarning, "Announcement: no artefact panel \"%sbg.png\"",
                           folder.cStr());
        return false;
    }
    // Index 0 is the whole artefact, 1 and up its parts; the same number selects the sprite, the
    // file and the place. For part 2 these are "artef_image_p2", "2.png" and entry base + 2. A
    // sprite whose picture does not load is not moved.
    auto showPart = [&](krv::s32 index)
    {
        krv::scene::CSpriteNode* sprite =
            spriteChild(panel, (krv::core::CString("artef_image_p") + krv::core::CString(index)).cStr());
        if (setSpritePicture(sprite, folder + krv::core::CString(index) + ".png"))
        {
            sprite->setPosition(artefactImagePositions[static_cast<krv::u32>(base + index)]);
        }
    };
    showPart(0);
    // The announced part is shown whatever the profile says, so the popup does not depend on the
    // part having been recorded already. If it has been, the loop below just sets the same picture
    // and place again.
    showPart(part);
    krv::CProfile* profile = currentProfile();
    for (krv::s32 k = 1; k <= ARTEFACT_PARTS; ++k)
    {
        // Rebuilds the form parseArtefactPart reads, such as "artef3_2", which is also the
        // profile's key for a found part.
        const krv::core::CString key = "artef" + krv::core::CString(artefact) + "_" + krv::core::CString(k);
        if (profile != nullptr && profile->getBool(key))
        {
            showPart(k);
        }
    }
    // Every part shares one name and one body text; only the pictures tell them apart.
    const krv::core::CString partName("ArtefPart");
    setTexts(scene, "NewPartMessage", &partName, "artef_text");
    return true;
}

void GNewObjectScene::close()
{
    navigateBack(0, stateNavBackFrom(), stateNavBackTo());
}

// The event is not looked at, so a press on any control closes the popup.
bool GNewObjectScene::OnEventSceneNotifyPress(krv::CEventSceneNotifyPress*)
{
    close();
    return false;
}

// A left release closes the popup too, wherever the pointer is, so no button has to be hit.
bool GNewObjectScene::OnEventInputMouseLeftUp(krv::CEventInputMouseLeftUp*)
{
    close();
    return false;
}

} // namespace game
