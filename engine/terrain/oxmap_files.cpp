// oxCMap: the terrain's files: the image names derived from the script's name, the height and
// colour images, the map block the scene reads and writes, and the older map block that kept
// heights and layers in the script itself.
#include "oxmap.h"

#include "oxcoreerror.h"
#include "oximagefile.h"
#include "oxkeywords.h"
#include "oxmapnumbers.h"
#include "oxnodeblock.h"
#include "oxscene.h"
#include "oxscriptblock.h"
#include "oxtexture.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace {

// Both names are passed along with error reports, so that a message tells which of the two block
// formats was being read.
const char* const kReader = "oxCMap::readScript";
const char* const kOlderReader = "oxCMap::convertScript";

// Pairs a bit of map_flags with its script symbol, for the option entries of the current block.
const oxblock::FlagSymbol kOptions[] = {{OX_MAP_WIREFRAME, oxID_WIREFRAME},
                                        {OX_MAP_REFLECTION, oxID_REFLECTION}};
// The older block's options (its `optionten` clears a bit instead).
const oxblock::FlagSymbol kOlderOptions[] = {
    {OX_MAP_WIREFRAME, oxID_WIREFRAME},
    {OX_MAP_OPTION_SIXTEEN, oxID_OPTIONSIXTEEN},
    {OX_MAP_REFLECTION, oxID_WATER},
    {OX_MAP_REFLECTION, oxID_REFLECTION},
    {OX_MAP_OPTION_ELEVEN, oxID_OPTIONELEVEN},
    {OX_MAP_OPTION_TWO, oxID_OPTIONTWO},
    {OX_MAP_LIGHT, oxID_MAPLIGHT},
};

// Reports a record that does not fit the grid; answers whether reading must stop.
bool badRow(oxCScript* s, const char* what) {
    return oxblock::badRecord(s, what, kOlderReader);
}

// The scene a script is read into, else the map's own.
oxCScene* readingScene(oxCScript* s, oxCMap* map) {
    oxCScene* scene = oxCScene::ofScript(s);
    return scene ? scene : map->getScene();
}

// The scene's texture of the name as this script renamed it; null when there is none.
oxCTexture* findTranslatedTexture(oxCScene* scene, const char* text) {
    if (!scene)
        return nullptr;
    oxCName name;
    scene->translateName(OX_TRANSLATE_TEXTURE, oxCName(text), name);
    return scene->findTexture(name);
}

// One value of the older scripts' packed rows: two characters, six bits each (low first), a
// signed 12-bit number.
int packedValue(const char* text) {
    int v = (uint8_t(text[0]) & 0x3F) | ((uint8_t(text[1]) & 0x3F) << 6);
    return (v & 0x800) ? v - 0x1000 : v;
}

// The rest of an older row entry after its row number: `count` values as numbers, or (packed)
// one string of `count` packed values. Answers false on a token of the wrong kind; `complete`
// tells whether as many values as asked for were there.
bool readRowValues(oxCScript* s, bool packed, size_t count, std::vector<int>& values,
                   bool& complete) {
    values.clear();
    if (packed) {
        if (s->readTokenType() != oxTOKEN_STRING)
            return false;
        const char* text = s->readString();
        const size_t length = std::strlen(text);
        // The length is checked before anything is decoded, so a string that is too short leaves
        // values empty instead of reading past its end. Characters beyond the wanted ones are
        // ignored.
        complete = length >= 2 * count;
        for (size_t i = 0; complete && i < count; ++i)
            values.push_back(packedValue(text + 2 * i));
        return oxblock::readClose(s);
    }
    // Numbers past count are counted but not stored, so values cannot outgrow the row. The loop
    // takes the closing token itself, which is why no readClose follows here as it does for a
    // packed string.
    size_t read = 0;
    for (;;) {
        const oxTokenType t = s->readTokenType();
        if (t == oxTOKEN_CLOSE)
            break;
        if (t != oxTOKEN_NUMBER)
            return false;
        if (read++ < count)
            values.push_back(s->readInt());
    }
    complete = read == count;
    return true;
}

} // namespace

// ---- names and images ---------------------------------------------------------------------------

void oxCMap::set_filename(const char* scriptName) {
    // Both names are emptied first, so a script name that is null or has none of the known endings
    // leaves them empty. The loaders treat an empty name as a missing image and the savers refuse
    // it.
    height_map_name.clear();
    colour_map_name.clear();
    if (!scriptName)
        return;
    std::string name(scriptName);
    // The cast to uint8_t matters: tolower is undefined for negative values other than EOF, which
    // a plain char above 127 can be.
    for (char& c : name)
        c = char(std::tolower(uint8_t(c)));
    // The endings are tried in this order, and the name is cut at the first place one is found;
    // whatever follows is dropped. "Maps/Isle.OXS" gives "maps/isle.oxh" and "maps/isle.oxc", with
    // the folder in lower case as well.
    size_t at = name.find(".oxs");
    if (at == std::string::npos)
        at = name.find(".oxb");
    if (at == std::string::npos)
        at = name.find(".qlv.map");
    if (at == std::string::npos)
        return;
    const std::string base = name.substr(0, at);
    height_map_name = base + ".oxh";
    colour_map_name = base + ".oxc";
}

// Just remembers the name; no image is read in this call. Null counts as an empty name.
void oxCMap::loadNewHeightMap(const char* name) {
    pending_height_map = name ? name : "";
}

void oxCMap::loadNewColourMap(const char* name) {
    pending_colour_map = name ? name : "";
}

namespace {

// Reads the image unless the name is empty; an image of another size than the grid's is refused
// with a message, as if it could not be read.
bool readGridImage(oxCImageFile& image, const char* name, int side, const char* op) {
    // An empty name fails without a message here, whereas a wrong size is reported with both
    // sizes.
    if (!name || !*name || !image.load(name))
        return false;
    if (image.getWidth() == side && image.getHeight() == side)
        return true;
    oxCoreError("%s : %s is %d x %d, not %d x %d", op, name, image.getWidth(), image.getHeight(),
                side, side);
    return false;
}

} // namespace

// The height is a 16-bit number with its high byte in blue and its low byte in red: blue 1 and red
// 4 give 260 units, times height_scale. The scale must therefore be set before the image is
// loaded, since later reads of the point see just the product. saveHeightMap packs the same way.
void oxCMap::applyHeightPixel(_oxMapPoint& p, const oxCColour& pixel) {
    p.height = float(pixel.getBlue() * 256 + pixel.getRed()) * height_scale;
    p.terrainType = uint8_t(pixel.getGreen());
    p.water = pixel.getAlpha() != 0 ? 1 : 0;
}

bool oxCMap::loadHeightMap(const char* name) {
    // A map without points, as readScript leaves it for a scene that uses no images, has nothing
    // to fill.
    if (!points)
        return false;
    // A grid of grid_dim cells has one more point than cells along each side, so a 64 grid needs a
    // 65 x 65 image.
    const int side = grid_dim + 1;
    oxCImageFile image;
    const bool read = readGridImage(image, name, side, "oxCMap::loadHeightMap");
    // A missing image leaves a flat map at height 0 without water.
    for (int z = 0; z < side; ++z)
        for (int x = 0; x < side; ++x)
            applyHeightPixel(pointRecord(x, z),
                             read ? image.getPixel(x, z) : oxCColour(0, 0, 0, 0));
    // Done once after all points are written, because whatever is derived from the heights has to
    // be worked out again from the complete set.
    markHeightsStale();
    invalidate();
    return read;
}

bool oxCMap::loadColourMap(const char* name) {
    if (!points)
        return false;
    const int side = grid_dim + 1;
    oxCImageFile image;
    const bool read = readGridImage(image, name, side, "oxCMap::loadColourMap");
    for (int z = 0; z < side; ++z) {
        for (int x = 0; x < side; ++x) {
            // Without an image the land becomes plain white. Its alpha of 0 is then raised to 8 by
            // the test below, just like a pixel with alpha 3 would be; alphas of 8 and more stay
            // as they are.
            oxCColour c = read ? image.getPixel(x, z) : oxCColour(255, 255, 255, 0);
            // Every point keeps a little of the second land layer.
            if (c.getAlpha() < 8)
                c.setAlpha(8);
            pointRecord(x, z).colour = c;
        }
    }
    // Heights are untouched here, so unlike loadHeightMap this does not mark them stale.
    invalidate();
    return read;
}

bool oxCMap::saveHeightMap(const char* name) {
    if (!name || !*name || !points)
        return false;
    const int side = grid_dim + 1;
    oxCImageFile image;
    if (!image.setSize(side, side, oxIMAGEFILE_COLOUR))
        return false;
    for (int z = 0; z < side; ++z) {
        for (int x = 0; x < side; ++x) {
            const _oxMapPoint& p = pointRecord(x, z);
            // Adding 0.5 before truncating rounds to the nearest unit. A height of 26 at a scale
            // of 0.1 is 260 units, stored as red 4 and blue 1, and applyHeightPixel turns that
            // back into 26.
            const int h = oxMapTruncate(p.height / height_scale + 0.5f);
            // The colour clamps each channel: heights above 65535 units do not fit.
            image.setPixel(x, z, oxCColour(h & 0xFF, p.terrainType, h >> 8, p.water ? 255 : 0));
        }
    }
    return image.save(name);
}

bool oxCMap::saveColourMap(const char* name) {
    if (!name || !*name || !points)
        return false;
    const int side = grid_dim + 1;
    oxCImageFile image;
    if (!image.setSize(side, side, oxIMAGEFILE_COLOUR))
        return false;
    // The whole colour is stored, alpha included, because the alpha carries the point's weight of
    // the second land layer.
    for (int z = 0; z < side; ++z)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, z, pointRecord(x, z).colour);
    return image.save(name);
}

// ---- the map block ------------------------------------------------------------------------------

oxCMapMultiTexture* oxCMap::readPaintRecord(oxCScript* s, int* ints, int n, float* floats,
                                            bool& first, bool& ok) {
    // Both block formats put n whole numbers and two floats in one list, and the first number must
    // be 1; any other fails the read. The order of the calls is the order of the tokens, and the
    // chain stops at the first one that does not fit.
    ok = oxblock::readOpen(s) && oxblock::readIntsBare(s, ints, n) &&
         oxblock::readFloatsBare(s, floats, 2) && oxblock::readClose(s) && ints[0] == 1;
    if (!ok)
        return nullptr;
    // The first paint of a script replaces the paints the map had, and later ones add to it. A
    // script without paints keeps the old ones. The flag belongs to the caller and lasts for one
    // read.
    if (first)
        clearMultiTextures();
    first = false;
    // May be null while ok is true, when memory runs out. The callers then skip the record and
    // read on.
    return addMultiTexture();
}

// Handles the entries both block formats share, and is asked last by each of them. A keyword it
// does not know goes back as unknown, so that the block reader can deal with it.
oxblock::Entry oxCMap::readSharedEntry(oxCScript* s, int keyword, bool older) {
    int i = 0;
    float f = 0.0f;
    switch (keyword) {
    case oxID_SCALE:
        if (!oxblock::readFloat(s, f))
            return oxblock::Entry::failed;
        setHeightScale(f);
        return oxblock::Entry::read;
    case oxID_WATER:
        if (!oxblock::readInt(s, i))
            return oxblock::Entry::failed;
        setWaterHeight(i);
        return oxblock::Entry::read;
    case oxID_OPTION:
        if (!older)
            return oxblock::readOption(s, kOptions, map_flags);
        // The callback deals with the one symbol that clears a bit; for any other it answers
        // false, meaning not handled.
        return oxblock::readOption(s, kOlderOptions, map_flags, [this](int symbol) {
            if (symbol != oxID_OPTIONTEN)
                return false;
            map_flags &= ~uint32_t(OX_MAP_OPTION_TEN);
            return true;
        });
    default:
        return oxblock::Entry::unknown;
    }
}

// Settings take effect as their entries are read, but size and play area wait in local variables
// until the block has been read without failure. After that the image names are set, the grid is
// made and the images are loaded, in that order. A read that fails can thus leave changed settings
// on an unchanged grid.
bool oxCMap::readScript(oxCScript* s) {
    // The grid is made after the block, so that a failed read leaves the old one whole.
    int size = grid_dim;
    int playX = play_area_x;
    int playZ = play_area_z;
    bool firstPaint = true;
    const bool ok = oxblock::readNodeBlock(s, *this, this, [&](int keyword) {
        int i[3] = {0, 0, 0};
        float f[3] = {0.0f, 0.0f, 0.0f};
        switch (keyword) {
        case oxID_SIZE:
            if (!oxblock::readInts(s, i, 3))
                return oxblock::Entry::failed;
            // A power of two shares no bit with the number below it: 64 & 63 is 0 and passes,
            // while 96 & 95 is 64 and is refused. Size 0 is let through as a map without a grid.
            // When the report does not stop the read, the former size and play area stay.
            if (i[0] != 0 && (i[0] < 2 || i[0] > kMaxGridDim || (i[0] & (i[0] - 1)) != 0)) {
                if (oxblock::badRecord(s, "size is not 0 or a power of two from 2 to 512", kReader))
                    return oxblock::Entry::failed;
                break;
            }
            size = i[0];
            playX = i[1];
            playZ = i[2];
            break;
        case oxID_DETAIL:
            if (!oxblock::readFloats(s, f, 3))
                return oxblock::Entry::failed;
            // The propagation factor C / (2 (C - 1)) needs C above 1.
            if (!(f[0] > 1.0f)) {
                // The test above is written as a negated comparison so that a NaN ends up here
                // too. All three values of the entry are then dropped together.
                if (oxblock::badRecord(s, "the minimum resolution is not above 1", kReader))
                    return oxblock::Entry::failed;
                break;
            }
            setMinimumGlobalRes(f[0]);
            setDesiredGlobalRes(f[1], f[2]);
            break;
        case oxID_TILING:
            if (!oxblock::readInt(s, i[0]))
                return oxblock::Entry::failed;
            texture_tiling = i[0];
            break;
        case oxID_TEXTURE: {
            if (!oxblock::readOpen(s) || !oxblock::readIntsBare(s, i, 1) ||
                s->readTokenType() != oxTOKEN_STRING)
                return oxblock::Entry::failed;
            // The texture may come out null when the scene has none of that name; setTexture then
            // empties the layer, and the read goes on.
            oxCTexture* texture = findTranslatedTexture(readingScene(s, this), s->readString());
            if (!oxblock::readClose(s))
                return oxblock::Entry::failed;
            // setTexture would ignore a bad layer silently; checking it here as well gets it
            // reported.
            if (i[0] < 0 || i[0] >= kLayerCount) {
                if (oxblock::badRecord(s, "texture layer outside 0..4", kReader))
                    return oxblock::Entry::failed;
                break;
            }
            setTexture(oxMapLayerType(i[0]), texture);
            break;
        }
        case oxID_MULTITEXTURE: {
            // c[0] is the leading 1, c[1] to c[3] are the first colour and c[4] to c[6] the
            // second; v holds blend and spread.
            int c[7];
            float v[2];
            bool ok = true;
            oxCMapMultiTexture* m = readPaintRecord(s, c, 7, v, firstPaint, ok);
            if (!ok)
                return oxblock::Entry::failed;
            if (m)
                *m = oxCMapMultiTexture{oxCColour(c[1], c[2], c[3], 255),
                                        oxCColour(c[4], c[5], c[6], 255), v[0], v[1]};
            break;
        }
        case oxID_AMBIENTCOLOUR:
        case oxID_DIFFUSECOLOUR:
            if (!oxblock::readInts(s, i, 3))
                return oxblock::Entry::failed;
            if (keyword == oxID_AMBIENTCOLOUR)
                setAmbient(oxCColour(i[0], i[1], i[2], 255));
            else
                setDiffuse(oxCColour(i[0], i[1], i[2], 255));
            break;
        // The short form gives one brightness for all three channels: 0.5 becomes a grey of 127.
        case oxID_AMBIENT:
        case oxID_DIFFUSE: {
            if (!oxblock::readFloat(s, f[0]))
                return oxblock::Entry::failed;
            const int c = oxMapTruncate(f[0] * 255.0f);
            if (keyword == oxID_AMBIENT)
                setAmbient(oxCColour(c, c, c, 255));
            else
                setDiffuse(oxCColour(c, c, c, 255));
            break;
        }
        case oxID_FOGCOLOUR:
            if (!oxblock::readInts(s, i, 3))
                return oxblock::Entry::failed;
            setFogTint(oxCColour(i[0], i[1], i[2], 255));
            break;
        case oxID_FOGOFFSET:
            if (!oxblock::readFloat(s, f[0]))
                return oxblock::Entry::failed;
            setFogOffset(f[0]);
            break;
        case oxID_DETAILS:
            if (!readDetailScript(s))
                return oxblock::Entry::failed;
            break;
        default:
            return readSharedEntry(s, keyword, false);
        }
        return oxblock::Entry::read;
    });
    if (!ok)
        return false;

    // The image names follow the script's own file name, so they have to be set before the images
    // are loaded below.
    set_filename(s->getFilename());
    oxCScene* scene = getScene();
    if (!scene)
        scene = oxCScene::ofScript(s);
    if (scene && scene->getFlag(OX_SCENE_MAP_NO_IMAGES)) {
        // Settings only: a grid dimension without points or tables.
        releaseTables();
        createPointsArray(0);
        // Set after the points array is emptied, so that the map still knows its size. The image
        // loaders and savers go by points and not by grid_dim, and so leave such a map alone.
        grid_dim = size;
    } else {
        lighting_stamp = -1;
        // The grid comes first: the loaders check each image against grid_dim and write into its
        // points. Their results are not used, so a missing image gives a flat or white map and not
        // a failed read.
        makeFreshGrid(size);
        loadHeightMap(height_map_name.c_str());
        loadColourMap(colour_map_name.c_str());
    }
    // Put in place last, after the calls that remake the grid, so that the values from the script
    // are the ones that remain.
    play_area_x = playX;
    play_area_z = playZ;
    return true;
}

// Writes the block in the form readScript takes, then the child nodes, then the two images. ok
// collects the outcome: inside the block a failure skips the writes after it, while the closing,
// the children and the images are still attempted.
bool oxCMap::writeScript(oxCScript* s) {
    bool ok = s->writeSymbol(oxID_MAP) && s->writeBegin();
    ok = ok && oxCNode::writeScript(s);
    ok = ok && s->writeSymbol(oxID_SIZE) && s->writeBeginList() && s->writeInt(grid_dim) &&
         s->writeInt(play_area_x) && s->writeInt(play_area_z) && s->writeEnd();
    ok = ok && s->writeSymbolWithFloat(oxID_SCALE, height_scale, 10);
    ok = ok && s->writeSymbolWithInt(oxID_WATER, getWaterHeight());
    ok = ok && s->writeSymbol(oxID_DETAIL) && s->writeBeginList() &&
         s->writeFloat(min_global_res, 10) && s->writeFloat(desired_res_down, 10) &&
         s->writeFloat(desired_res_level, 10) && s->writeEnd();
    ok = ok && s->writeSymbolWithInt(oxID_TILING, texture_tiling);
    // An empty layer gets no entry. The water companion is not written, as setTexture makes it
    // again from the water texture's file name.
    for (int layer = OX_MAP_LAYER_LAND; layer <= OX_MAP_LAYER_WATER; ++layer) {
        if (oxCTexture* t = layer_textures[layer])
            ok = ok && s->writeSymbol(oxID_TEXTURE) && s->writeBeginList() && s->writeInt(layer) &&
                 s->writeString("%s", t->getName().getString()) && s->writeEnd();
    }
    for (int i = 0; i < multi_textures.count; ++i) {
        const oxCMapMultiTexture& m = *multi_textures[i];
        // The leading 1 is the number readPaintRecord insists on. The alphas of both colours are
        // left out, and the reader sets them to 255.
        ok = ok && s->writeSymbol(oxID_MULTITEXTURE) && s->writeBeginList() && s->writeInt(1) &&
             s->writeInt(m.colour1.getRed()) && s->writeInt(m.colour1.getGreen()) &&
             s->writeInt(m.colour1.getBlue()) && s->writeInt(m.colour2.getRed()) &&
             s->writeInt(m.colour2.getGreen()) && s->writeInt(m.colour2.getBlue()) &&
             s->writeFloat(m.blend, 10) && s->writeFloat(m.spread, 10) && s->writeEnd();
    }
    ok = ok && s->writeSymbolWithColour(oxID_AMBIENTCOLOUR, getAmbient());
    ok = ok && s->writeSymbolWithColour(oxID_DIFFUSECOLOUR, getDiffuse());
    ok = ok && s->writeSymbolWithColour(oxID_FOGCOLOUR, getFogTint());
    ok = ok && s->writeSymbolWithFloat(oxID_FOGOFFSET, fog_offset, 10);
    // Of the bits in map_flags only these two are written; other bits set by an older block do not
    // reach the new script.
    if (map_flags & OX_MAP_WIREFRAME)
        ok = ok && s->writeSymbolWithSymbol(oxID_OPTION, oxID_WIREFRAME);
    if (map_flags & OX_MAP_REFLECTION)
        ok = ok && s->writeSymbolWithSymbol(oxID_OPTION, oxID_REFLECTION);
    ok = ok && writeDetailScript(s);
    // The call stands on the left of the && so that the block is closed even after a failure. The
    // loop below uses the same order to give each child its turn.
    ok = s->writeEnd() && ok;
    for (oxCNode* c = first_child; c; c = c->getNext())
        ok = c->writeScript(s) && ok;

    // Taken from the script being written, so saving under another name puts the images next to
    // the new script and leaves the old ones alone.
    set_filename(s->getFilename());
    oxCScene* scene = getScene();
    if (!scene)
        scene = oxCScene::ofScript(s);
    // A grid's points live in the images: a map whose images cannot be written is not saved.
    if (points && !(scene && scene->getFlag(OX_SCENE_MAP_NO_IMAGES))) {
        // Again the call comes first, so the colour image is still written when the height image
        // fails.
        ok = saveHeightMap(height_map_name.c_str()) && ok;
        ok = saveColourMap(colour_map_name.c_str()) && ok;
    }
    return ok;
}

// ---- the older map block ------------------------------------------------------------------------

namespace {

// OK means the values can be used, SKIPPED that the entry was passed over and reading goes on,
// STOP that the whole block fails.
enum class RowRead { OK, SKIPPED, STOP };

// A row entry ( row, values ) of the older block: perPoint values for each point of the row, as
// numbers, or packed in one string when the row number has 0x8000 set. A row outside the grid
// or with too few values is reported and skipped; a token of the wrong kind stops reading.
// With skipUnpacked, a list of numbers is stepped over unread.
RowRead readGridRow(oxCScript* s, const oxCMap& map, int perPoint, bool skipUnpacked, int& row,
                    std::vector<int>& values) {
    // The top bit of the 16-bit row number tells the form: 0x8005 is row 5 in packed form, 5 is
    // the same row as a list of numbers.
    int raw = 0;
    if (!oxblock::readOpen(s) || !oxblock::readIntsBare(s, &raw, 1))
        return RowRead::STOP;
    const bool packed = (raw & 0x8000) != 0;
    row = raw & ~0x8000;
    // Decided before the row number is checked, so a list passed over this way is not reported,
    // whatever row it names.
    if (skipUnpacked && !packed)
        return oxblock::skipNumbers(s) ? RowRead::SKIPPED : RowRead::STOP;
    const int n = map.getGridDim();
    // A row has one point more than the grid has cells: three values per point on a 64 grid make
    // 195. For a row outside the grid the count is 0, so its tokens are still read but nothing is
    // stored, and the entry is reported below.
    const size_t count = map.is_valid_z(row) ? size_t(n + 1) * size_t(perPoint) : 0;
    bool complete = false;
    if (!readRowValues(s, packed, count, values, complete))
        return RowRead::STOP;
    if (map.is_valid_z(row) && complete)
        return RowRead::OK;
    return badRow(s, "row outside the grid or shorter than it") ? RowRead::STOP : RowRead::SKIPPED;
}

} // namespace

// Takes the row read last, not the highest one, so it relies on the script giving its rows in
// rising order. With 40 as the last row, the rows from 41 on copy its heights. convertScript
// passes -1 when there was no height row. Water, type and colour are not copied.
void oxCMap::fillOlderRows(int lastRow) {
    // Rows after the last one given repeat it; without any there is nothing to repeat.
    if (!is_valid_z(lastRow))
        return;
    for (int z = lastRow + 1; z <= grid_dim - 1; ++z)
        for (int x = 0; x <= grid_dim - 1; ++x) {
            pointRecord(x, z).height = pointRecord(x, lastRow).height;
            keepHeight(x, z);
        }
}

bool oxCMap::convertScript(oxCScript* s) {
    // The old grid goes before reading starts, unlike in readScript, so a failed conversion does
    // not bring it back. The rows are checked against the new grid, which means the size entry has
    // to come before them in the script.
    releaseTables();
    createPointsArray(0);
    bool firstPaint = true;
    int layer = 0;
    int lastRow = -1;
    const bool ok = oxblock::readBlock(s, [&](int keyword) {
        int i[4] = {0, 0, 0, 0};
        switch (keyword) {
        case oxID_SIZE:
        case oxID_GRIDSIZE: {
            // One form has four numbers, with the play area in the third and fourth; the other has
            // two, with a single play area number in the second and -1 passed for the missing one.
            const bool older = keyword == oxID_SIZE;
            if (!oxblock::readInts(s, i, older ? 4 : 2))
                return oxblock::Entry::failed;
            if (!setGridDim(i[0], false)) {
                if (badRow(s, "size is not 0 or a power of two from 2 to 512"))
                    return oxblock::Entry::failed;
                break;
            }
            if (older)
                setPlayAreaDim(i[2], i[3]);
            else
                setPlayAreaDim(i[1], -1);
            break;
        }
        case oxID_NODE: {
            if (!oxCNode::readScript(s))
                return oxblock::Entry::failed;
            // The older maps scaled their heights through the node: the height scale takes the
            // ratio, and the node keeps a uniform scale.
            const oxCVector3d sc = scale;
            // A node scale of (2, 6, 2) becomes a height scale of 3 and a node scale of (2, 2, 2).
            // The ratio is taken from the copy sc, since setScale changes the node's own value. x
            // decides for all three axes, also where z differed.
            if (sc.x != sc.y || sc.y != sc.z) {
                height_scale = sc.y / sc.x;
                invalidate();
                setScale(oxCVector3d(sc.x, sc.x, sc.x), OX_TRANSFORM_SET);
            }
            break;
        }
        case oxID_ANIMATOR:
            if (!oxCAnimator::readScript(s))
                return oxblock::Entry::failed;
            break;
        case oxID_HEIGHTROW:
        case oxID_WATERROW: {
            int row = 0;
            std::vector<int> values;
            const RowRead r = readGridRow(s, *this, 1, false, row, values);
            if (r == RowRead::STOP)
                return oxblock::Entry::failed;
            if (r == RowRead::SKIPPED)
                break;
            const bool heights = keyword == oxID_HEIGHTROW;
            // A water row only takes the water away; its values are not read.
            for (int x = 0; x <= grid_dim; ++x) {
                // The loop includes grid_dim, matching the grid_dim + 1 values that readGridRow
                // guarantees when it answers OK.
                if (heights)
                    setPointHeight(x, row, values[size_t(x)]);
                else
                    setPointWater(x, row, false);
            }
            // Water rows do not count here, because fillOlderRows repeats heights.
            if (heights)
                lastRow = row;
            break;
        }
        case oxID_LAYER:
            // Layers carry no number of their own: their order in the script is their index,
            // starting at 0.
            if (!convertLayerScript(layer, s))
                return oxblock::Entry::failed;
            ++layer;
            break;
        case oxID_LAYERS:
            // The number is read to get past it and then dropped; the entry's effect is to start
            // counting layers from 0 again.
            if (!oxblock::readInt(s, i[0]))
                return oxblock::Entry::failed;
            layer = 0;
            break;
        case oxID_MAPROWA:
        case oxID_MAPROWB:
        case oxID_MAPINTS:
        case oxID_MAPEXTRA:
        case oxID_MATERIAL:
        case oxID_BITMAP:
            // These entries are stepped over whole, so an older script that has them still
            // converts.
            if (!s->stepOverParameterList())
                return oxblock::Entry::failed;
            break;
        case oxID_MULTITEXTURE: {
            int c[13];
            float v[2];
            bool ok = true;
            oxCMapMultiTexture* m = readPaintRecord(s, c, 13, v, firstPaint, ok);
            if (!ok)
                return oxblock::Entry::failed;
            if (!m)
                break;
            // The older record has four colours: c[1] and c[4] start the first pair, c[7] and
            // c[10] the second. Each pair is mixed down by the blend, which the paint also keeps
            // as its own. With a blend of 0.25, channels 100 and 200 give 125.
            const float t = v[0];
            const auto mix = [t](int a, int b) {
                return oxMapTruncate((1.0f - t) * float(a) + t * float(b));
            };
            m->colour1 = oxCColour(mix(c[1], c[7]), mix(c[2], c[8]), mix(c[3], c[9]), 255);
            m->colour2 = oxCColour(mix(c[4], c[10]), mix(c[5], c[11]), mix(c[6], c[12]), 255);
            m->blend = t;
            m->spread = v[1];
            break;
        }
        default:
            return readSharedEntry(s, keyword, true);
        }
        return oxblock::Entry::read;
    });
    if (!ok)
        return false;
    // Waits until the block has ended, since only then is it known which height row was the last.
    fillOlderRows(lastRow);
    invalidate();
    return true;
}

bool oxCMap::convertLayerScript(int layer, oxCScript* s) {
    enum Kind { LAND, WATER, OTHER };
    // A layer without a type entry counts as land for its rows. Its texture is not placed though,
    // because that happens in the type entry.
    Kind kind = LAND;
    bool enabled = false;
    oxCTexture* texture = nullptr;
    // The texture takes its place in the map when the layer's kind is known.
    const auto placeTexture = [&]() {
        // Uses the texture read so far, so the texture entry has to come before the type entry;
        // otherwise the slot is set to null. Land textures go in for the first two layers only,
        // whose index doubles as the layer type, while a water layer may stand at any index.
        if (kind == WATER)
            setTexture(OX_MAP_LAYER_WATER, texture);
        else if (kind == LAND && (layer == 0 || layer == 1))
            setTexture(oxMapLayerType(layer), texture);
    };
    return oxblock::readBlock(s, [&](int keyword) {
        int i = 0;
        float f = 0.0f;
        int symbol = 0;
        switch (keyword) {
        case oxID_TEXTURE: {
            const char* text = nullptr;
            if (!oxblock::readString(s, text))
                return oxblock::Entry::failed;
            texture = findTranslatedTexture(readingScene(s, this), text);
            if (!oxblock::readClose(s))
                return oxblock::Entry::failed;
            break;
        }
        // The number is read to keep the script in step, and has no effect on the map.
        case oxID_OPACITY:
            if (!oxblock::readFloat(s, f))
                return oxblock::Entry::failed;
            break;
        // Here and for diffuse just the presence of the entry matters: the number is read and
        // dropped, and a fixed grey is set for the whole map, from whichever layer it comes.
        case oxID_AMBIENT:
            if (!oxblock::readFloat(s, f))
                return oxblock::Entry::failed;
            setAmbient(oxCColour(50, 50, 50, 255));
            break;
        case oxID_DIFFUSE:
            if (!oxblock::readFloat(s, f))
                return oxblock::Entry::failed;
            setDiffuse(oxCColour(200, 200, 200, 255));
            break;
        case oxID_TYPE:
            if (!oxblock::readSymbolValue(s, symbol))
                return oxblock::Entry::failed;
            switch (symbol) {
            case oxID_LAND:
                kind = LAND;
                break;
            case oxID_WATER:
                kind = WATER;
                break;
            case oxID_MODULATE:
            case oxID_LAYERKINDTWO:
            case oxID_LAYERKINDTHREE:
            case oxID_SHADOW:
            case oxID_LAYERKINDFIVE:
            case oxID_REFLECTION:
            case oxID_DETAIL:
                kind = OTHER;
                break;
            default:
                // When the error does not stop the read, kind keeps its former value and the
                // texture is placed by that.
                if (s->setError(oxSCRIPTERROR_VALUE))
                    return oxblock::Entry::failed;
                break;
            }
            placeTexture();
            break;
        case oxID_RANGE:
        case oxID_LAYERINTA:
        case oxID_LAYERINTB:
        case oxID_LAYERINTC:
        case oxID_LAYERINTD:
        case oxID_LAYERINTE:
            if (!oxblock::readInt(s, i))
                return oxblock::Entry::failed;
            break;
        case oxID_LAYERROW:
            if (!s->stepOverParameterList())
                return oxblock::Entry::failed;
            break;
        case oxID_ENABLED:
            if (!oxblock::readInt(s, i))
                return oxblock::Entry::failed;
            // Only the value 1 switches the layer on, and it starts switched off, so this entry
            // must come before the colour rows for them to have an effect.
            enabled = i == 1;
            break;
        case oxID_BLENDROW:
        case oxID_COLOURROW: {
            const bool colours = keyword == oxID_COLOURROW;
            int row = 0;
            std::vector<int> values;
            // Colour rows have three values per point and are taken in packed form only; as plain
            // numbers they are skipped. Blend rows have one value per point and are accepted in
            // both forms.
            const RowRead r = readGridRow(s, *this, colours ? 3 : 1, colours, row, values);
            if (r == RowRead::STOP)
                return oxblock::Entry::failed;
            if (r == RowRead::SKIPPED)
                break;
            for (int x = 0; x <= grid_dim; ++x) {
                if (!colours) {
                    // Only the second layer, when it is land, has a weight to set. Blend rows of
                    // other layers are read in full, so that reading stays in step, and then
                    // ignored.
                    if (kind == LAND && layer == 1)
                        setPointBlend(OX_MAP_LAYER_LAND2, x, row, values[size_t(x)]);
                    continue;
                }
                if (!enabled)
                    continue;
                // The values of a point lie side by side: point 2 uses values 6, 7 and 8.
                const oxCColour c(values[size_t(3 * x)], values[size_t(3 * x + 1)],
                                  values[size_t(3 * x + 2)], 255);
                // The first layer replaces the colour of the point, and the second is mixed over
                // what is there at that moment. With an alpha of 51 the colour moves a fifth of
                // the way. The result therefore depends on the first layer's colours and the blend
                // rows having been read before. Colour rows of further layers change nothing.
                if (layer == 0) {
                    setPointColour(OX_MAP_LAYER_LAND, x, row, c);
                } else if (layer == 1) {
                    // Towards the colour by the point's weight of the second layer.
                    const oxCColour old = pointRecord(x, row).colour;
                    setPointColour(OX_MAP_LAYER_LAND, x, row,
                                   interpolate(old, c, float(old.getAlpha()) / 255.0f));
                }
            }
            break;
        }
        default:
            return oxblock::Entry::unknown;
        }
        return oxblock::Entry::read;
    });
}
